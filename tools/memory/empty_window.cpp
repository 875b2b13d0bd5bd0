// empty_window [--width W] [--height H] [--seconds S]: opens a window as the game's host does
// (OpenGL ES 3.0, 24-bit depth, no multisampling, swap interval 1), clears and swaps it for S
// seconds of wall time, then prints the frames per second. It links only GLFW and GL ES, so its
// memory is the window system's, the GL driver's and the C++ runtime's: the part of the game's
// window that is not the game's.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  int width = 540, height = 960;
  double seconds = 10.0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--width") width = std::atoi(argv[i + 1]);
    else if (flag == "--height") height = std::atoi(argv[i + 1]);
    else if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: empty_window [--width W] [--height H] [--seconds S]\n");
      return 2;
    }
  }
  if (width <= 0 || height <= 0 || seconds <= 0.0) {
    std::fprintf(stderr, "empty_window: width, height and seconds must be positive\n");
    return 2;
  }
  if (!glfwInit()) {
    std::fprintf(stderr, "empty_window: no display\n");
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_SAMPLES, 0);
  GLFWwindow* window = glfwCreateWindow(width, height, "empty", nullptr, nullptr);
  if (!window) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    window = glfwCreateWindow(width, height, "empty", nullptr, nullptr);
  }
  if (!window) {
    std::fprintf(stderr, "empty_window: no OpenGL ES 3.0 context\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  long frames = 0;
  double wall = 0.0;
  while (!glfwWindowShouldClose(window) && wall < seconds) {
    glfwPollEvents();
    glClearColor(0.55f, 0.78f, 0.93f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(window);
    ++frames;
    wall = std::chrono::duration<double>(Clock::now() - begin).count();
  }
  std::printf("empty_window: %ld frames in %.3f s (%.1f fps), %s\n", frames, wall, frames / wall,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

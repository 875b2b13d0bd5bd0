#pragma once
// A developer overlay over the game in the desktop window (a debug panel): the window host hands
// it every input event before the game and draws it after the game's frame, so the overlay decides
// what the game underneath never sees. Without one (the default) the host pays one null test per
// event and per frame.
//
// Contract:
// - Attach runs once the window is open with its context current; Detach before the window and
//   its context go away. Nothing else is called outside that span.
// - Events arrive as GLFW reports them (GLFW key, button and action codes; cursor in screen
//   coordinates, top-left origin). An On* call that returns true has taken the event: the host
//   does not route it to the game. A press the overlay took must also take its release, and a
//   press it left to the game must leave its release and moves to the game too, so a drag never
//   ends on the other side.
// - Draw runs every frame after the game has rendered and before a screenshot is read, so
//   captures show the overlay as the player does. `realDt` is the frame's measured seconds.
struct GLFWwindow;

namespace eng {

class WindowOverlay {
 public:
  virtual ~WindowOverlay() = default;
  virtual void Attach(GLFWwindow* window) = 0;
  virtual void Detach() = 0;
  virtual bool OnMouseButton(int button, int action, int mods) = 0;
  /// Cursor moves are always shown to the overlay; true keeps a move from the game.
  virtual bool OnCursorPos(double x, double y) = 0;
  virtual bool OnScroll(double dx, double dy) = 0;
  virtual bool OnKey(int key, int scancode, int action, int mods) = 0;
  virtual bool OnChar(unsigned int codepoint) = 0;
  virtual void OnFocus(bool focused) = 0;
  virtual void OnCursorEnter(bool entered) = 0;
  virtual void Draw(float realDt) = 0;
};

}  // namespace eng

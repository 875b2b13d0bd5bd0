#include <cstdio>

int main() {
  std::puts("carworks: the game is being assembled; run with --headless once it lands");
  return 0;
}

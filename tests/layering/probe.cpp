// Compiled alone against one layer's include path by the layering tests (see CMakeLists.txt):
// it either finds PROBE_HEADER or fails the build, which is what those tests look for.
#include PROBE_HEADER

int LayeringProbe() { return 0; }

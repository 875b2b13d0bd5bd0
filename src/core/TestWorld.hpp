#pragma once
// The one reset point for tests: a clean world (fresh singletons, empty scene, memory save store,
// time at zero, default random seed). The game never calls it.
namespace cw {
void ResetWorldForTests();
}

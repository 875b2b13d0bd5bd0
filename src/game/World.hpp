#pragma once
// The whole world back to a fresh process: singletons, scene, input routing, time, random
// generator, wall clock, an in-memory save store, the publisher bundle, and the hooks the upper
// layers register in the lower ones. Tests call it between cases.
namespace cw {
void ResetWorld();
}

#pragma once
// The engine back to a fresh process, so that many runs (sessions, tests, simulations) can follow
// one another in one process. Main thread only; nothing may hold a node, component, sprite or
// pointer consumer across it.
namespace eng {

/// The seed the random generator starts from in a fresh process.
inline constexpr unsigned long long kDefaultRandomSeed = 0xC0FFEEull;

/// Destroys the scene (tweens, animators, crowd agents and effects go with it: their services
/// drop the old scene's state), forgets pointer consumers and loaded sprite atlases, zeroes
/// time, reseeds the random generator with kDefaultRandomSeed, restores the system wall clock
/// and the display settings. Fonts stay: they depend on nothing a run configures.
void ResetEngine();

}  // namespace eng

#pragma once
// The whole world back to a fresh process, so that sessions, tests and simulations can follow one
// another in one process: every manager (and the window registry, pools and timers they own),
// the table maps, the engine (scene, tweens, animators, input, atlases, time, random generator,
// wall clock, display settings; see eng::ResetEngine), an empty in-memory save store, the
// publisher bundle (analytics to memory), the game ports the upper layers answer for the lower
// ones (game/Ports.cpp), and the start-up plan Launch walks (game/LaunchOrder.cpp). GameSession::Start calls it; tests call it between cases.
namespace cw {
void ResetWorld();
}

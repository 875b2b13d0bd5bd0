#pragma once
// Where a lower layer must reach an upper one (the game state opening windows, the car manager
// opening the showcase, the tip, the offline tracker), it calls a hook; this registers them all.
namespace cw {
/// Idempotent; run before the first frame of every session.
void RegisterLayerHooks();
}

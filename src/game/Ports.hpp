#pragma once
// Fills every game port (core/GamePorts.hpp) with the windows and managers that answer it: the one
// place the lower layers' upward calls are connected.
namespace cw {
/// Run by every world reset, before the first frame of every session.
void InstallGamePorts();
}

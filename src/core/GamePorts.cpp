/*
 * Holds the process's single set of ports, built on first use with every pointer null, and names
 * those that are still null.
 */
#include "core/GamePorts.hpp"

namespace cw {
namespace {
GamePorts& Current() {
  static GamePorts ports;
  return ports;
}
}  // namespace

const GamePorts& Ports() { return Current(); }

void SetGamePorts(const GamePorts& ports) { Current() = ports; }

std::string MissingPorts() {
  std::string missing;
  ForEachPort(Current(), [&missing](std::string_view name, const void* port) {
    if (port) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
  });
  return missing;
}

}  // namespace cw

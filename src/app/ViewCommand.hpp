#pragma once
// `carworks view PREFAB`: shows one node template alone in the game window, for building assets.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/Node.hpp"

struct ViewOptions {
  /// Stop after this many frames / game seconds (unset: until the window closes).
  std::optional<std::int64_t> frames;
  std::optional<double> seconds;
  /// PNG written from the last frame (needs frames or seconds; defaults to 3 frames then).
  std::optional<std::string> screenshot;
};

/// Loads the template `prefab` (an asset name such as "Prefab/Fixture/Site" or "ui/Win_MainWindow")
/// and shows it: interface templates on a screen canvas, scene templates framed by an
/// orthographic camera at the site's viewing angle (unless the template brings its own camera).
/// Returns the process exit code: 0, 1 when the template is missing, 2 without a display.
int RunViewCommand(const std::string& prefab, const ViewOptions& options);

/// The two halves of the command, for hosts other than the window (the web page's ?view=):
/// loads the template (nullptr, with the reason on standard error, when there is none) ...
std::unique_ptr<eng::Node> LoadViewTemplate(const std::string& prefab);
/// ... and shows it in the current scene once the host knows its screen size.
void ShowViewTemplate(std::unique_ptr<eng::Node> templ);

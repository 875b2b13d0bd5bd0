#pragma once
// Where a script's output files (its screenshots) may go: only inside the folder of the script's
// run, the data folder or the one --output-dir names. Scripts are shared with recordings, so a
// script must not be able to write, replace or make folders anywhere else.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

/// Why `file` cannot name a script output, or "" when it can: it must be a relative path of
/// "/"-separated names ending in ".png", with no "..", ".", empty name, backslash or control
/// character. Checked when the script is read, so a bad script is refused before it runs.
std::string ScriptOutputNameProblem(std::string_view file);

/// The path to write `file` to inside `folder`, with the folders on the way made (inside
/// `folder` only: a link on the way is refused, not followed). An existing file there is only
/// replaced when it is a PNG image (one an earlier run wrote); anything else is refused.
/// Nothing, and `why`, when refused.
std::optional<std::filesystem::path> PrepareScriptOutput(const std::filesystem::path& folder, std::string_view file, std::string* why);

}  // namespace cw

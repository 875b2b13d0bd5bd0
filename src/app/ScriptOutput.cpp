/*
 * Decides whether a script may write a given output file and prepares the place for it.
 * ScriptOutputNameProblem judges the text alone and touches no disk; PrepareScriptOutput runs that
 * test first, then walks the folders one by one and finally looks at the target. An empty text
 * means no problem, and a refusal hands its reason back through why when the caller gave one.
 */
#include "app/ScriptOutput.hpp"

#include <fstream>
#include <system_error>

namespace cw {
namespace fs = std::filesystem;

namespace {
bool IsPng(const fs::path& file) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  // A file shorter than eight bytes, or one that cannot be opened, fails here and so counts as no
  // PNG.
  if (!in.read(head, sizeof head)) return false;
  for (std::size_t i = 0; i < sizeof head; ++i)
    if (static_cast<unsigned char>(head[i]) != kSignature[i]) return false;
  return true;
}
}  // namespace

std::string ScriptOutputNameProblem(std::string_view file) {
  if (file.empty()) return "the file name is empty";
  if (file.front() == '/') return "\"" + std::string(file) + "\" is an absolute path; outputs go inside the run's output folder";
  for (const char ch : file) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '\\') return "\"" + std::string(file) + "\" contains a control character or a backslash";
  }
  // The bound is <= so that a trailing slash is seen: for "a/" the second round starts at 2, the
  // size, and finds an empty name.
  for (std::size_t start = 0; start <= file.size();) {
    std::size_t end = file.find('/', start);
    if (end == std::string_view::npos) end = file.size();
    const std::string_view name = file.substr(start, end - start);
    if (name == "..") return "\"" + std::string(file) + "\" climbs out with \"..\"; outputs go inside the run's output folder";
    if (name.empty() || name == ".") return "\"" + std::string(file) + "\" has an empty or \".\" name in it";
    start = end + 1;
  }
  if (file.size() < 5 || file.substr(file.size() - 4) != ".png") return "\"" + std::string(file) + "\" must end in .png";
  return {};
}

std::optional<fs::path> PrepareScriptOutput(const fs::path& folder, std::string_view file, std::string* why) {
  auto refuse = [&](const std::string& w) -> std::optional<fs::path> {
    if (why) *why = w;
    return std::nullopt;
  };
  if (std::string problem = ScriptOutputNameProblem(file); !problem.empty()) return refuse(problem);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return refuse("the output folder " + folder.string() + " cannot be made");
  const fs::path relative(file);
  fs::path at = folder;
  for (const fs::path& name : relative.parent_path()) {
    at /= name;
    // symlink_status looks at the entry itself; status would follow a link and report the folder
    // it leads to.
    const fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st)) return refuse(at.string() + " is a link; script outputs stay inside " + folder.string());
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return refuse(at.string() + " is not a folder");
      continue;
    }
    // create_directory also returns false, with no error, when the folder is already there, so
    // only a set error refuses.
    if (!fs::create_directory(at, ec) && ec) return refuse("cannot make the folder " + at.string() + ": " + ec.message());
  }
  const fs::path target = at / relative.filename();
  const fs::file_status st = fs::symlink_status(target, ec);
  if (fs::is_symlink(st)) return refuse(target.string() + " is a link; it is not replaced");
  if (fs::exists(st) && (!fs::is_regular_file(st) || !IsPng(target)))
    return refuse(target.string() + " exists and is not a PNG image; it is not replaced");
  return target;
}

}  // namespace cw

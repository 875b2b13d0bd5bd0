/*
 * Reads whole files under a size limit and scans text for JSON nested too deep. The file functions
 * return nothing on failure and put the path and reason in the error string, if one was passed.
 */
#include "core/InputFile.hpp"

#include <fstream>

namespace cw {

std::optional<std::size_t> CheckInputFile(const std::filesystem::path& file, std::string* error, std::size_t maxBytes) {
  auto fail = [&](const std::string& why) -> std::optional<std::size_t> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return fail("cannot read");
  // Symbolic links are followed; directories, pipes and devices are refused, as they have no plain
  // file size to check.
  if (!std::filesystem::is_regular_file(status)) return fail("cannot read (not a regular file)");
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read");
  // The shift gives whole megabytes, rounded down: a limit of 5000000 bytes reads as 4 MB.
  if (size > maxBytes) return fail("cannot read (larger than " + std::to_string(maxBytes >> 20) + " MB)");
  return static_cast<std::size_t>(size);
}

std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string* error, std::size_t maxBytes) {
  const auto size = CheckInputFile(file, error, maxBytes);
  if (!size) return std::nullopt;
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read");
  std::string text(*size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(*size));
  // A file that grew while being read is cut at the size checked; one that shrank is an error.
  if (static_cast<std::size_t>(in.gcount()) != text.size()) return fail("cannot read");
  return text;
}

// Counts open brackets in one pass, without recursion, and skips those inside strings. With
// maxDepth 2, the third bracket of "[[[" is reported; an empty result means the limit was kept.
std::string JsonNestingProblem(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // An escaped character never ends the string, so a quote after one backslash is skipped, but
      // after two it closes.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return "JSON nested more than " + std::to_string(maxDepth) + " levels deep";
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return {};
}

}  // namespace cw

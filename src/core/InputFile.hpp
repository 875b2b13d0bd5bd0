#pragma once
// Reading a whole file that comes from outside the game (a script, a save to import): bounded in
// size and refused unless it is a regular file, so /dev/zero or a 10 GB file ends in a clear
// error instead of exhausting memory.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

/// Largest input file accepted, in bytes (64 MiB: far above any real script or save).
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{64} << 20;

/// The size of `file` when it may be read as input: nothing, and `error` ("<file>: <why>"), when
/// it is missing, not a regular file or larger than `maxBytes`. For readers that stream it.
std::optional<std::size_t> CheckInputFile(const std::filesystem::path& file, std::string* error,
                                          std::size_t maxBytes = kMaxInputFileBytes);

/// The whole content of `file`; nothing, and `error` ("<file>: <why>"), when it is missing, not a
/// regular file, larger than `maxBytes`, or cannot be read.
std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string* error,
                                         std::size_t maxBytes = kMaxInputFileBytes);

/// Deepest nesting of arrays and objects accepted in JSON from outside (a save to import, a
/// script line): the formats themselves nest two levels at most.
inline constexpr int kMaxInputJsonDepth = 16;

/// Why `text` nests JSON arrays and objects deeper than `maxDepth`, or "" when it does not.
/// One pass over the bytes before anything is parsed: a megabyte of "[" costs a parser
/// gigabytes, this check nothing. Brackets inside strings do not count.
std::string JsonNestingProblem(std::string_view text, int maxDepth = kMaxInputJsonDepth);

}  // namespace cw

/*
 * Turns colour text into float RGBA and counts rating requests. HexToColor picks a parser by the
 * first character: ParseHex for digits after '#', Named for anything else. Named looks the word up
 * in a table and sends its hex digits through ParseHex as well, so both routes share one
 * conversion.
 */
#include "core/ToolMgr.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

#include "platform/log/Log.hpp"

namespace cw {
namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<glm::vec4> ParseHex(std::string_view digits) {
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  const bool shortForm = n <= 4;
  const std::size_t channels = shortForm ? n : n / 2;
  // Alpha starts at 1 and is overwritten just when a fourth channel is given (4 or 8 digits).
  glm::vec4 c(0.0f, 0.0f, 0.0f, 1.0f);
  for (std::size_t i = 0; i < channels; ++i) {
    int v = 0;
    if (shortForm) {
      auto d = HexDigit(digits[i]);
      if (!d) return std::nullopt;
      // Times 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
      v = *d * 17;  // "#F80" is "#FF8800"
    } else {
      auto hi = HexDigit(digits[2 * i]);
      auto lo = HexDigit(digits[2 * i + 1]);
      if (!hi || !lo) return std::nullopt;
      v = *hi * 16 + *lo;
    }
    c[static_cast<glm::length_t>(i)] = static_cast<float>(v) / 255.0f;
  }
  return c;
}

std::optional<glm::vec4> Named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNames{{
      {"red", "FF0000"},     {"cyan", "00FFFF"},   {"blue", "0000FF"},   {"darkblue", "0000A0"}, {"lightblue", "ADD8E6"},
      {"purple", "800080"},  {"yellow", "FFFF00"}, {"lime", "00FF00"},   {"fuchsia", "FF00FF"},  {"white", "FFFFFF"},
      {"silver", "C0C0C0"},  {"grey", "808080"},   {"black", "000000"},  {"orange", "FFA500"},   {"brown", "A52A2A"},
      {"maroon", "800000"},  {"green", "008000"},  {"olive", "808000"},  {"navy", "000080"},     {"teal", "008080"},
      {"aqua", "00FFFF"},    {"magenta", "FF00FF"},
  }};
  std::string lower(name);
  // The cast to unsigned char matters: tolower is undefined for negative char values, which
  // non-ASCII bytes can have.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const auto& [n, hex] : kNames)
    if (n == lower) return ParseHex(hex);
  return std::nullopt;
}

}  // namespace

glm::vec4 ToolMgr::HexToColor(std::string_view hex) {
  // "FF0000" without '#' is looked up as a name and fails, as does an empty text.
  std::optional<glm::vec4> c = !hex.empty() && hex.front() == '#' ? ParseHex(hex.substr(1)) : Named(hex);
  if (c) return *c;
  eng::log::Error("Hex " + std::string(hex) + " To Color Failed!");
  return glm::vec4(0.0f);
}

void ToolMgr::ShowRate() {
  ++showRateCalls_;
  eng::log::Info("Show Rate");
}

}  // namespace cw

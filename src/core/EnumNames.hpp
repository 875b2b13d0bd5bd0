#pragma once
// Names of the game's enumerations. Enumerator names appear in save keys, pool object names,
// sprite names, placement names and table cells, so they are spelt once, here, per enumeration.
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cw {

/// Specialise with `static constexpr std::array<std::pair<E, std::string_view>, N> entries`.
template <class E>
struct EnumInfo;

/// The enumerator's name, or "" for a value outside the enumeration.
template <class E>
constexpr std::string_view EnumName(E value) {
  for (const auto& [v, name] : EnumInfo<E>::entries)
    if (v == value) return name;
  return {};
}

/// The value whose name equals `name` (ignoring letter case when asked), or nothing.
template <class E>
std::optional<E> EnumFromName(std::string_view name, bool ignoreCase = true) {
  for (const auto& [v, n] : EnumInfo<E>::entries) {
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i) {
      const auto a = static_cast<unsigned char>(n[i]);
      const auto b = static_cast<unsigned char>(name[i]);
      same = ignoreCase ? std::tolower(a) == std::tolower(b) : a == b;
    }
    if (same) return v;
  }
  return std::nullopt;
}

/// True when the enumeration has an enumerator with this underlying value.
template <class E>
constexpr bool EnumIsDefined(E value) {
  return !EnumName(value).empty();
}

}  // namespace cw

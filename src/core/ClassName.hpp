#pragma once
// The unqualified class name of a type ("MainWindow" for cw::MainWindow), known at compile time.
// Windows are found and singleton nodes are named by it, so it must match the class exactly.
#include <string_view>

namespace cw {

namespace detail {
template <class T>
constexpr std::string_view RawTypeSignature() {
  return __PRETTY_FUNCTION__;  // "... [with T = cw::MainWindow; ...]" (g++) or "... [T = cw::MainWindow]" (clang)
}

constexpr std::string_view UnqualifiedName(std::string_view full) {
  // Drop template arguments, then every namespace or enclosing-class qualifier.
  if (const auto lt = full.find('<'); lt != std::string_view::npos) full = full.substr(0, lt);
  if (const auto colons = full.rfind("::"); colons != std::string_view::npos) full = full.substr(colons + 2);
  return full;
}

constexpr std::string_view TypeNameFromSignature(std::string_view sig) {
  const auto start = sig.find("T = ") + 4;
  auto end = sig.find_first_of(";]", start);
  return UnqualifiedName(sig.substr(start, end - start));
}
}  // namespace detail

template <class T>
constexpr std::string_view ClassName() {
  return detail::TypeNameFromSignature(detail::RawTypeSignature<T>());
}

}  // namespace cw

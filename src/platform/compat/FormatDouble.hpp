#pragma once
// Shortest round-trip text of a double on every platform. The desktop uses std::to_chars;
// emscripten's libc++ has no floating-point to_chars, so the web build searches the shortest
// "%.Ng" that reads back as the same value.
#include <string_view>

namespace eng::compat {

/// Writes the shortest decimal text that reads back as exactly `value` (finite) into `buf`
/// (at least 32 bytes) and returns it; the form is to_chars's ("5", "0.1", "1e+300").
std::string_view FormatShortest(double value, char (&buf)[32]);

}  // namespace eng::compat

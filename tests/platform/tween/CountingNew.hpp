#pragma once
#include <cstdint>

namespace testalloc {
/// Global operator new calls so far in this process.
std::uint64_t Count();
}  // namespace testalloc

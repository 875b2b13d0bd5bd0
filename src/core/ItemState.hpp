#pragma once
// Whether a pooled item (a worker's task, a parking place) is taken.
#include <cstdint>

namespace cw {

enum class ItemState : std::int32_t { None = 0, Use = 1 };

}  // namespace cw

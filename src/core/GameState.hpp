#pragma once
// The coarse state of the game: None at start, Loading from the first frame, then Main.
#include <cstdint>

#include "core/EnumNames.hpp"

namespace cw {

enum class GameState : std::int32_t {
  None = 0,
  Loading = 1,
  Main = 2,
  Battle = 3,    // reserved: nothing requests it
  GameOver = 4,  // reserved: nothing requests it
};

template <>
struct EnumInfo<GameState> {
  static constexpr std::array<std::pair<GameState, std::string_view>, 5> entries{{
      {GameState::None, "None"},
      {GameState::Loading, "Loading"},
      {GameState::Main, "Main"},
      {GameState::Battle, "Battle"},
      {GameState::GameOver, "GameOver"},
  }};
};

}  // namespace cw

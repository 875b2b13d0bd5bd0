#pragma once
// Stand-ins for the game's ports, for fixtures that watch what a lower layer asks of the layers
// above it. ReplacePort swaps one port of the current world (the next world reset fills them all
// again).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GamePorts.hpp"

namespace cw::fake {

template <class Port>
void ReplacePort(Port* GamePorts::*member, Port* port) {
  GamePorts p = Ports();
  p.*member = port;
  SetGamePorts(p);
}

struct RecordingTip final : IPlayerTip {
  std::vector<std::string> tips;
  void ShowTip(std::string_view text) override { tips.emplace_back(text); }
};

/// Records every offer; `onScreen` is what OfferOnScreen answers.
struct RecordingOffers final : IOffers {
  std::vector<ADRewardType> opened;        // OpenOffer and OfferFromScene, in order
  std::vector<std::function<void()>> watched;  // OpenOffer's actions, in order
  std::vector<std::int64_t> offline;       // OfferOfflineEarnings
  std::optional<ADRewardType> onScreen;
  void OpenOffer(ADRewardType type, std::function<void()> then) override {
    opened.push_back(type);
    watched.push_back(std::move(then));
  }
  void OfferFromScene(ADRewardType type) override { opened.push_back(type); }
  void OfferOfflineEarnings(std::int64_t seconds) override { offline.push_back(seconds); }
  std::optional<ADRewardType> OfferOnScreen() const override { return onScreen; }
  bool PressOfferButton(Button) override { return false; }
};

}  // namespace cw::fake

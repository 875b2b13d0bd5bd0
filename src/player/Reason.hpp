#pragma once
// Why a player action did not happen, for logs and tests: a short text kept inside the result, so
// a refused action allocates nothing (the simulated players are refused many times a minute).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace cw::player {

class Reason {
 public:
  /// Bytes kept (a longer text is cut there: it is only read by people).
  static constexpr std::size_t kCapacity = 120;

  Reason() = default;
  Reason(std::string_view text) { Append(text); }
  Reason(const char* text) : Reason(std::string_view(text)) {}
  Reason(const std::string& text) : Reason(std::string_view(text)) {}
  /// The parts one after another: Reason::Of(name, " is not offered").
  template <class... Parts>
  static Reason Of(const Parts&... parts) {
    Reason r;
    (r.Append(std::string_view(parts)), ...);
    return r;
  }

  Reason& Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  std::string_view view() const { return {text_, size_}; }
  std::string str() const { return std::string(view()); }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const Reason& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const Reason& r) { return out << r.view(); }
  friend std::string operator+(std::string a, const Reason& b) { return a.append(b.view()); }

 private:
  char text_[kCapacity]{};
  std::size_t size_ = 0;
};

}  // namespace cw::player

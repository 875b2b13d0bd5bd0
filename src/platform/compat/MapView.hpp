#pragma once
// A read-only view of a container through a function, for the few places that would use
// std::views::transform: emscripten's libc++ has none. Models std::ranges::input_range, holds a
// reference to the container (which must outlive it) and allocates nothing.
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace eng::compat {

template <class Container, class Fn>
class MapView {
  using Inner = decltype(std::begin(std::declval<const Container&>()));

 public:
  class iterator {
   public:
    using value_type = std::remove_cvref_t<std::invoke_result_t<const Fn&, decltype(*std::declval<Inner>())>>;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    iterator(Inner at, const Fn* fn) : at_(at), fn_(fn) {}
    value_type operator*() const { return (*fn_)(*at_); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    void operator++(int) { ++at_; }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    Inner at_{};
    const Fn* fn_ = nullptr;
  };

  MapView(const Container& container, Fn fn) : container_(&container), fn_(std::move(fn)) {}
  iterator begin() const { return {std::begin(*container_), &fn_}; }
  iterator end() const { return {std::end(*container_), &fn_}; }

 private:
  const Container* container_;
  Fn fn_;
};

/// `container` seen through `fn`: MapView(list, [](const T* t) { return t->Id(); }).
template <class Container, class Fn>
MapView<Container, Fn> Map(const Container& container, Fn fn) {
  return MapView<Container, Fn>(container, std::move(fn));
}

}  // namespace eng::compat

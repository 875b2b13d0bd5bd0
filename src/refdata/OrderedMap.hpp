#pragma once
// A map that iterates in insertion order. The design tables are read into these so that every
// manager that builds records from a table walks the rows in file order.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cw {

/// Hash that lets string-keyed maps be searched with a string_view without a copy.
struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

namespace detail {
template <class K>
struct OrderedMapIndex {
  using type = std::unordered_map<K, std::size_t>;
};
template <>
struct OrderedMapIndex<std::string> {
  using type = std::unordered_map<std::string, std::size_t, TransparentStringHash, std::equal_to<>>;
};
}  // namespace detail

/// Insertion-ordered map: entries live in a vector in the order they were first added; a hash
/// index finds them by key. Replacing the value of an existing key keeps its position. There is
/// no erase: tables only ever grow while they load.
template <class K, class V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  /// The i-th entry in insertion order; `i` < size().
  const value_type& at_index(std::size_t i) const { return entries_[i]; }

  template <class Key>
  bool contains(const Key& key) const {
    return index_.find(key) != index_.end();
  }
  /// The value stored under `key`, or null.
  template <class Key>
  const V* find(const Key& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  template <class Key>
  V* find(const Key& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }

  /// Adds the entry unless the key is already present; false (and nothing changes) if it is.
  bool try_add(K key, V value) {
    const auto [it, added] = index_.try_emplace(key, entries_.size());
    if (!added) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  /// Stores `value` under `key`: a new key goes to the end, an existing key keeps its position.
  void insert_or_assign(K key, V value) {
    const auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) {
      entries_.emplace_back(std::move(key), std::move(value));
    } else {
      entries_[it->second].second = std::move(value);
    }
  }
  void reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  std::vector<value_type> entries_;
  typename detail::OrderedMapIndex<K>::type index_;
};

}  // namespace cw

#pragma once
// A map that iterates in insertion order. The design tables are read into these so that every
// manager that builds records from a table walks the rows in file order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
struct OrderedMapHash {
  using type = std::hash<K>;
};
template <>
struct OrderedMapHash<std::string> {
  using type = TransparentStringHash;
};
}  // namespace detail

/// Insertion-ordered map: entries live in a vector in the order they were first added; an
/// open-addressing index of entry positions finds them by key (no allocation per entry, which
/// matters for tables of thousands of rows). Replacing the value of an existing key keeps its
/// position. There is no erase: tables only ever grow while they load.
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
    return Lookup(key) != kNone;
  }
  /// The value stored under `key`, or null.
  template <class Key>
  const V* find(const Key& key) const {
    const std::size_t i = Lookup(key);
    return i == kNone ? nullptr : &entries_[i].second;
  }
  template <class Key>
  V* find(const Key& key) {
    const std::size_t i = Lookup(key);
    return i == kNone ? nullptr : &entries_[i].second;
  }

  /// Adds the entry unless the key is already present; false (and nothing changes) if it is.
  bool try_add(K key, V value) {
    std::size_t& slot = SlotFor(key);
    if (slot != 0) return false;
    slot = entries_.size() + 1;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  /// Stores `value` under `key`: a new key goes to the end, an existing key keeps its position.
  void insert_or_assign(K key, V value) {
    std::size_t& slot = SlotFor(key);
    if (slot != 0) {
      entries_[slot - 1].second = std::move(value);
      return;
    }
    slot = entries_.size() + 1;
    entries_.emplace_back(std::move(key), std::move(value));
  }
  void reserve(std::size_t n) {
    entries_.reserve(n);
    if (n * 2 > slots_.size()) Rehash(n * 2);
  }
  void clear() {
    entries_.clear();
    slots_.clear();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  using Hash = typename detail::OrderedMapHash<K>::type;

  /// Spreads the hash over the low bits the mask keeps: std::hash<int> is the identity, and keys
  /// that are multiples of a power of two must not all land in one probe run.
  template <class Key>
  static std::size_t Home(const Key& key) {
    std::uint64_t h = Hash{}(key);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
  template <class Key>
  std::size_t Lookup(const Key& key) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Home(key) & mask;; s = (s + 1) & mask) {
      const std::size_t e = slots_[s];
      if (e == 0) return kNone;
      if (entries_[e - 1].first == key) return e - 1;
    }
  }
  /// The slot holding `key`'s entry position + 1, or the empty (0) slot where it belongs. The
  /// reference is valid until the next insertion.
  std::size_t& SlotFor(const K& key) {
    // Load factor at most one half keeps probe runs short and guarantees an empty slot.
    if ((entries_.size() + 1) * 2 > slots_.size()) Rehash((entries_.size() + 1) * 2);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Home(key) & mask;; s = (s + 1) & mask) {
      const std::size_t e = slots_[s];
      if (e == 0 || entries_[e - 1].first == key) return slots_[s];
    }
  }
  void Rehash(std::size_t wanted) {
    std::size_t n = 16;
    while (n < wanted) n *= 2;
    slots_.assign(n, 0);
    const std::size_t mask = n - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t s = Home(entries_[i].first) & mask;
      while (slots_[s] != 0) s = (s + 1) & mask;
      slots_[s] = i + 1;
    }
  }

  std::vector<value_type> entries_;
  std::vector<std::size_t> slots_;  // 0 = empty, else entry position + 1; size a power of two
};

}  // namespace cw

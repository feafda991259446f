// A room queue with a ceiling. Nothing in the room drops a notice by its own rules, so a flood
// would grow a queue without end; at its ceiling the queue drops the item whose loss shows least:
// never the front when the front is playing or shown, never a kept item (the user's own), else the
// one of the lowest rank and, among equal ranks, the one it would show last (often the newcomer).
// What stays is then what the queue would have shown first anyway. One log line per burst of drops.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <utility>

// The burst log of a bounded queue: the first drop of a burst writes the line, and the burst ends
// once the queue is found drained to half its ceiling.
class CDropLog {
 public:
  // `name` (a literal) tags the log line.
  CDropLog(const char* name, size_t ceiling) : m_name(name), m_ceiling(ceiling) {}
  void Dropped();
  void Seen(size_t size) {
    if (size <= m_ceiling / 2) m_inBurst = false;
  }

 private:
  const char* m_name;
  size_t m_ceiling;
  bool m_inBurst = false;
};

template <class T>
class CBoundedQueue {
  struct Slot {
    T item;
    uint64_t rank;
    bool kept;
  };
  using Slots = std::deque<Slot>;

 public:
  // Kept items never give way; should only kept ones wait, they may pass the ceiling up to this
  // many times it (only a peer forging the user's own id gets there) and newcomers then go.
  static constexpr size_t kKeptFactor = 2;

  // A random-access iterator over the items (the slots' ranks stay inside), so the queue is a
  // standard range: std::ranges algorithms, std::sort and std::lower_bound take it.
  template <class Base, class Value>
  class Iter {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iter() = default;
    explicit Iter(Base at) : m_at(at) {}
    // A mutable iterator converts to a const one.
    template <class OtherBase, class OtherValue>
    requires std::convertible_to<OtherBase, Base> Iter(const Iter<OtherBase, OtherValue>& other)
        : m_at(other.base()) {}
    reference operator*() const { return m_at->item; }
    pointer operator->() const { return &m_at->item; }
    reference operator[](difference_type n) const { return m_at[n].item; }
    Iter& operator++() {
      ++m_at;
      return *this;
    }
    Iter operator++(int) { return Iter(m_at++); }
    Iter& operator--() {
      --m_at;
      return *this;
    }
    Iter operator--(int) { return Iter(m_at--); }
    Iter& operator+=(difference_type n) {
      m_at += n;
      return *this;
    }
    Iter& operator-=(difference_type n) {
      m_at -= n;
      return *this;
    }
    friend Iter operator+(Iter at, difference_type n) { return at += n; }
    friend Iter operator+(difference_type n, Iter at) { return at += n; }
    friend Iter operator-(Iter at, difference_type n) { return at -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.m_at - b.m_at; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.m_at == b.m_at; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.m_at <=> b.m_at; }
    Base base() const { return m_at; }

   private:
    Base m_at{};
  };
  using iterator = Iter<typename Slots::iterator, T>;
  using const_iterator = Iter<typename Slots::const_iterator, const T>;

  // What a push did: whether the newcomer is in, and the item that went for it (the newcomer
  // itself when it was the one to go).
  struct Pushed {
    bool added = false;
    std::optional<T> dropped;
  };

  // `frontStays`: the first item is playing or shown and never goes.
  CBoundedQueue(const char* name, size_t ceiling, bool frontStays)
      : m_ceiling(ceiling ? ceiling : 1), m_frontStays(frontStays), m_log(name, m_ceiling) {}

  // Inserts the item before `at` (the end by default).
  Pushed Push(T item, uint64_t rank = 0, bool kept = false) {
    return Insert(size(), std::move(item), rank, kept);
  }
  Pushed Insert(size_t at, T item, uint64_t rank = 0, bool kept = false) {
    m_log.Seen(m_slots.size());
    if (at > m_slots.size()) at = m_slots.size();
    Pushed result;
    if (m_slots.size() >= m_ceiling) {
      const std::optional<size_t> victim = Victim(at, rank, kept);
      if (!victim && m_slots.size() < kKeptFactor * m_ceiling) {
        // Only kept items could go: they stay, past the ceiling.
      } else if (!victim || *victim == kNewcomer) {
        result.dropped = std::move(item);
        m_log.Dropped();
        return result;
      } else {
        result.dropped = std::move(m_slots[*victim].item);
        m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(*victim));
        if (*victim < at) --at;
        m_log.Dropped();
      }
    }
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(at), Slot{std::move(item), rank, kept});
    result.added = true;
    return result;
  }

  size_t Ceiling() const { return m_ceiling; }
  size_t size() const { return m_slots.size(); }
  bool empty() const { return m_slots.empty(); }
  T& front() { return m_slots.front().item; }
  const T& front() const { return m_slots.front().item; }
  T& back() { return m_slots.back().item; }
  const T& back() const { return m_slots.back().item; }
  T& operator[](size_t i) { return m_slots[i].item; }
  const T& operator[](size_t i) const { return m_slots[i].item; }
  uint64_t Rank(size_t i) const { return m_slots[i].rank; }
  // The item at `i` is kept from now on (it came to show, say).
  void Keep(size_t i) { m_slots[i].kept = true; }
  void pop_front() { m_slots.pop_front(); }
  void clear() { m_slots.clear(); }
  iterator erase(iterator at) { return iterator(m_slots.erase(at.base())); }
  template <class Pred>
  size_t EraseIf(Pred pred) {
    const size_t before = m_slots.size();
    std::erase_if(m_slots, [&](Slot& slot) { return pred(slot.item); });
    return before - m_slots.size();
  }
  iterator begin() { return iterator(m_slots.begin()); }
  iterator end() { return iterator(m_slots.end()); }
  const_iterator begin() const { return const_iterator(m_slots.begin()); }
  const_iterator end() const { return const_iterator(m_slots.end()); }

 private:
  static constexpr size_t kNewcomer = static_cast<size_t>(-1);

  // The slot to go for a newcomer placed before slot `at`: kNewcomer for the newcomer itself, none
  // when only kept items (and the staying front) are there.
  std::optional<size_t> Victim(size_t at, uint64_t rank, bool kept) const {
    std::optional<size_t> victim;
    uint64_t lowest = 0;
    auto consider = [&](size_t which, uint64_t r, bool k) {
      if (k || (victim && r >= lowest)) return;  // from the back: a later one wins a tie
      victim = which;
      lowest = r;
    };
    // The newcomer stands before slot `at`: walk the slots after it, the newcomer, then the rest.
    const size_t first = m_frontStays ? 1 : 0;
    for (size_t i = m_slots.size(); i-- > std::max(at, first);) consider(i, m_slots[i].rank, m_slots[i].kept);
    consider(kNewcomer, rank, kept);
    for (size_t i = at; i-- > first;) consider(i, m_slots[i].rank, m_slots[i].kept);
    return victim;
  }

  Slots m_slots;
  size_t m_ceiling;
  bool m_frontStays;
  CDropLog m_log;
};

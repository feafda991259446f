// Round head pictures cut once per picture: a list shown again, or a head that several rows show,
// gets a copy of the cut picture instead of reading, decoding and cutting the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>

#include "platform/mfc/cstring.h"
#include "platform/win/types.h"

class CRoundHeadShelf {
 public:
  // Pictures kept: far more than a list shows; the earliest cut go first.
  static constexpr size_t kCeiling = 256;

  // A copy the caller owns of the picture named by (customHead, defaultHead, path), cut by `cut`
  // the first time. A picture `cut` cannot make is not kept: it is tried again next time.
  HBITMAP Copy(uint32_t customHead, uint32_t defaultHead, const CString& path,
               const std::function<HBITMAP()>& cut);
  size_t Size() const { return m_cut.size(); }
  // Pictures cut so far, for tests.
  int Cuts() const { return m_nCuts; }

 private:
  struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const;
  };
  using Key = std::tuple<uint32_t, uint32_t, std::u16string>;
  std::map<Key, std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>> m_cut;
  std::deque<Key> m_order;  // first cut first
  int m_nCuts = 0;
};

// What the ad carousel shows, apart from its skin: the ads from the web service's list in display
// order, which one rests or slides in at a tick, which one a click lands on, and the local file name
// of a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AdItem {
  int id = 0;
  std::string title;  // ANSI code page
  std::string pic;    // relative to the picture base URL
  std::string url;
  int priority = 0;
};

class CAdCarousel {
 public:
  static constexpr uint32_t kSlideTicks = 10;
  static constexpr uint32_t kRestTicks = 15;

  // A web reply's "data"."list"; false (the ads unchanged) for a text that is not a usable list.
  bool ReadList(const std::string& reply);
  const std::vector<AdItem>& Ads() const { return m_ads; }

  // One tick of the rotation; the index of the ad whose indicator the tick selects, when it starts a
  // slide.
  std::optional<size_t> Tick();
  // Jumps to ad `index` and rests there.
  void Select(size_t index);
  size_t Current() const;
  uint32_t Phase() const { return m_ticks % kSlideTicks; }
  uint32_t Ticks() const { return m_ticks; }
  // The ad under a click `x` pixels from the left of a picture `width` wide; none without ads.
  std::optional<size_t> AdAt(int x, int width) const;

 private:
  std::vector<AdItem> m_ads;
  uint32_t m_ticks = 0;
  uint32_t m_hold = 0;
};

// The file name of a picture path (after its last "/"), refused when it could leave the ad folder
// or name nothing: empty, ".", "..", a path separator or a control character.
std::optional<std::string> AdPictureFileName(const std::string& pic);

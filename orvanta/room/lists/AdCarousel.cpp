/*
 * Turns the web service's ad list into a sorted vector and derives the rest from one tick counter.
 * Its quotient by kSlideTicks, modulo the ad count, is the ad in place, and its remainder is how
 * far the next one has slid in. Tick advances the counter with a rest at each multiple of ten,
 * while ReadList and Select set it outright.
 */
#include "orvanta/room/lists/AdCarousel.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"

bool CAdCarousel::ReadList(const std::string& reply) {
  Json::Value root;
  if (!ParseWebReply(reply, root)) return false;
  const Json::Value& data = root["data"];
  const Json::Value& list = data.isObject() ? data["list"] : Json::Value::nullSingleton();
  if (!list.isArray()) {
    WriteLog("[CAdCarousel] 广告列表不可用\n");
    return false;
  }
  // Ads gather in a local vector, so one bad element refuses the whole reply and leaves the
  // current ads and their rotation untouched.
  std::vector<AdItem> ads;
  for (const Json::Value& element : list) {
    if (!element.isObject()) return false;
    const char* names[] = {"id", "title", "pic", "url", "priority"};
    for (const char* name : names)
      if (!element[name].isString()) {
        WriteLog("[CAdCarousel] 广告的\"%s\"不是字符串\n", name);
        return false;
      }
    AdItem ad;
    ad.id = std::atoi(element["id"].asCString());
    ad.title = Utf8ToAnsi(element["title"].asString());
    ad.pic = Utf8ToAnsi(element["pic"].asString());
    ad.url = Utf8ToAnsi(element["url"].asString());
    ad.priority = std::atoi(element["priority"].asCString());
    ads.push_back(std::move(ad));
  }
  std::stable_sort(ads.begin(), ads.end(), [](const AdItem& a, const AdItem& b) {
    // Compared as unsigned, a negative priority sorts ahead of every non-negative one: -1 comes
    // before 5.
    if (a.priority != b.priority)
      return static_cast<uint32_t>(a.priority) > static_cast<uint32_t>(b.priority);
    return static_cast<uint32_t>(a.id) < static_cast<uint32_t>(b.id);
  });
  m_ads = std::move(ads);
  m_ticks = 0;
  m_hold = 0;
  return true;
}

size_t CAdCarousel::Current() const {
  return m_ads.empty() ? 0 : (m_ticks / kSlideTicks) % m_ads.size();
}

std::optional<size_t> CAdCarousel::Tick() {
  const uint32_t previous = m_ticks++;
  // One ad takes 25 ticks: from m_ticks 0, fifteen calls only raise m_hold, the sixteenth moves to
  // 1 and reports the next ad, and nine more reach 10, where that ad rests.
  if (previous % kSlideTicks == 0 && m_hold < kRestTicks) {
    m_ticks = previous;
    ++m_hold;
    return std::nullopt;
  }
  std::optional<size_t> selected;
  if (!m_ads.empty() && m_hold != 0) {
    const size_t i = (m_ticks / kSlideTicks) % m_ads.size();
    selected = i + 1 < m_ads.size() ? i + 1 : 0;
  }
  m_hold = 0;
  return selected;
}

void CAdCarousel::Select(size_t index) {
  m_hold = 0;
  m_ticks = static_cast<uint32_t>(index) * kSlideTicks;
}

std::optional<size_t> CAdCarousel::AdAt(int x, int width) const {
  if (m_ads.empty()) return std::nullopt;
  // At phase 3 and width 200 the shift is 60, so an x below 140 hits the outgoing ad.
  const int shift = static_cast<int>(Phase()) * width / static_cast<int>(kSlideTicks);
  const size_t current = Current();
  // The outgoing picture fills the left width - shift pixels; the incoming one the rest.
  if (x < width - shift) return current;
  return current + 1 < m_ads.size() ? current + 1 : 0;
}

std::optional<std::string> AdPictureFileName(const std::string& pic) {
  const size_t slash = pic.find_last_of('/');
  const std::string name = slash == std::string::npos ? pic : pic.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // As plain char, bytes above 0x7F in an ANSI name could be negative and be refused as control
  // characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return std::nullopt;
  return name;
}

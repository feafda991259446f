/*
 * Turns emoticon tokens in chat text into runs for a rich edit, and blanks the tokens that a user
 * may not send. InsertEmoticonText gets its runs from SplitEmoticonText, which first has
 * MapEmoticonTokens rewrite names and letter codes as numbers, so the token search has fewer forms
 * to know. StripEmoticonTokens works on the text in place and depends on the current user's member
 * level. The name and code tables are tied together by index, where entry i stands for number 501
 * + i. InsertWealthBadges is separate and puts a level picture, optional star frames and a caption
 * into a rich edit.
 */
#include "orvanta/app/text/EmoticonText.h"

#include <algorithm>
#include <string_view>

#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/core/MainCharacter.h"
#include "platform/skin/skyloom.h"

namespace {

constexpr int kFirstAnimated = 501;
// Sizes both tables and bounds the loops and IsShown, so the last number is 501 + 59 - 1 = 559. A
// table with fewer entries would still compile and end in null pointers.
constexpr int kAnimatedCount = 59;

// Named tokens that are never sent, before the numbers 400 to 417 (also never sent).
constexpr const char16_t* kAlwaysBlankedNames[] = {
    u"【/布吉岛】",     u"【/不明觉厉】",   u"【/高大上】",   u"【/点赞】",   u"【/女汉子】",
    u"【/啵一个】",     u"【/求关注】",     u"【/土豪来了】", u"【/嗨起来】", u"【/女神来了】",
    u"【/且行且珍惜】", u"【/涨姿势】",     u"【/呵呵】",     u"【/软妹子】", u"【/跟我回家吧】",
    u"【/碉堡了】",     u"【/好盆(ji)友】", u"【/要抱抱】",
};

// Name and code forms of the animated emoticons 501 to 559, in number order.
constexpr const char16_t* kAnimatedNames[kAnimatedCount] = {
    u"【/微笑v】",   u"【/撅嘴v】",   u"【/色v】",     u"【/发呆v】", u"【/得意v】", u"【/哭泣v】",
    u"【/害羞v】",   u"【/闭嘴v】",   u"【/睡觉v】",   u"【/大哭v】", u"【/愤怒v】", u"【/调皮v】",
    u"【/呲牙v】",   u"【/吃惊v】",   u"【/难过v】",   u"【/酷v】",   u"【/抓狂v】", u"【/吐v】",
    u"【/偷笑v】",   u"【/可爱v】",   u"【/白眼v】",   u"【/傲慢v】", u"【/饥饿v】", u"【/困v】",
    u"【/惊恐v】",   u"【/汗v】",     u"【/欢乐v】",   u"【/大兵v】", u"【/咒骂v】", u"【/疑问v】",
    u"【/嘘v】",     u"【/晕v】",     u"【/痛苦v】",   u"【/敲打v】", u"【/拜拜v】", u"【/冷汗v】",
    u"【/奋斗v】",   u"【/鼓掌v】",   u"【/糗大了v】", u"【/坏笑v】", u"【/擦汗v】", u"【/鄙视v】",
    u"【/打哈欠v】", u"【/委屈v】",   u"【/快哭了v】", u"【/奸笑v】", u"【/亲亲v】", u"【/吓v】",
    u"【/可怜v】",   u"【/小迷糊v】", u"【/阴险v】",   u"【/雷v】",   u"【/度假v】", u"【/HIGHv】",
    u"【/OKv】",     u"【/冷v】",     u"【/焦了v】",   u"【/尴尬v】", u"【/233v】",
};
// Must stay in step with kAnimatedNames, since entry i of either table becomes the same number.
// The last entries, at index 58, both become 559.
constexpr const char16_t* kAnimatedCodes[kAnimatedCount] = {
    u"【/vwx】",  u"【/vjz】",   u"【/vse】",  u"【/vfdai】", u"【/vdy】",    u"【/vkq】",  u"【/vhxiu】",
    u"【/vbz】",  u"【/vsj】",   u"【/vdk】",  u"【/vfn】",   u"【/vtp】",    u"【/vcy】",  u"【/vcjing】",
    u"【/vng】",  u"【/vcool】", u"【/vzk】",  u"【/vtu】",   u"【/vtx】",    u"【/vka】",  u"【/vbyan】",
    u"【/vam】",  u"【/vje】",   u"【/vkun】", u"【/vjk】",   u"【/vhan】",   u"【/vhl】",  u"【/vdb】",
    u"【/vzm】",  u"【/vyw】",   u"【/vxu】",  u"【/vyun】",  u"【/vtk】",    u"【/vqda】", u"【/vbye】",
    u"【/vlh】",  u"【/vfd】",   u"【/vgz】",  u"【/vqdl】",  u"【/vhxiao】", u"【/vch】",  u"【/vbs】",
    u"【/vdhq】", u"【/vwq】",   u"【/vkkl】", u"【/vjx】",   u"【/vqq】",    u"【/vxia】", u"【/vkl】",
    u"【/vxmh】", u"【/vyx】",   u"【/vlei】", u"【/vdj】",   u"【/vhigh】",  u"【/vok】",  u"【/vleng】",
    u"【/vjl】",  u"【/vgg】",   u"【/v233】",
};

// Writes the number without padding, so 501 gives 【/501】, a form FindToken recognises.
CString NumberToken(int n) {
  CString token;
  token.Format(u"【/%d】", n);
  return token;
}

// Replaces the token by a blank as long as any is left.
void BlankAll(CString& text, const CString& token) {
  while (text.Find(token.GetString()) >= 0) text.Replace(token.GetString(), u" ");
}

// Levels 1 to 3 count as member; 0, anything above 3 and a missing character object do not.
bool IsMember() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me && me->m_wMemberLevel >= 1 && me->m_wMemberLevel <= 3;
}

// Codes 0 to 94 and 501 to 559 produce an emoticon. SplitEmoticonText drops a token with any other
// code, such as 95 or 400.
bool IsShown(int code) {
  return (code >= 0 && code <= 94) || (code >= kFirstAnimated && code < kFirstAnimated + kAnimatedCount);
}

// The first of "【/" digits "】" or "【i" ... "】" at or after `from`: [start, end).
bool FindToken(std::u16string_view text, size_t* start, size_t* end) {
  // A bracket that starts no valid token is skipped and the search goes on at the next one. In
  // "【/【/5】" the first bracket fails and the token found is [2, 6).
  for (size_t at = text.find(u'【'); at != std::u16string_view::npos; at = text.find(u'【', at + 1)) {
    if (at + 1 >= text.size()) return false;
    if (text[at + 1] == u'/') {
      size_t digits = at + 2;
      while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
      // Needs at least one digit and the closing bracket right after the last, so 【/】 and 【/12a】
      // stay plain text.
      if (digits > at + 2 && digits < text.size() && text[digits] == u'】') {
        *start = at;
        *end = digits + 1;
        return true;
      }
    }
    if (text[at + 1] == u'i') {
      // Whatever stands before the first closing bracket is accepted, even nothing at all.
      const size_t close = text.find(u'】', at + 2);
      if (close != std::u16string_view::npos) {
        *start = at;
        *end = close + 1;
        return true;
      }
    }
  }
  return false;
}

// _wtoi: blanks, a sign, digits; 0 when no digits follow.
int WideToInt(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // Clamping after each digit keeps the value from overflowing, however long the number is.
  // 99999999999 ends as 2147483647, and with a minus sign as -2147483648.
  long long value = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
    value = std::min<long long>(value * 10 + (s[i] - u'0'), 0x80000000LL);  // saturates like the C run-time
  return static_cast<int>(negative ? -value : std::min<long long>(value, 0x7FFFFFFF));
}

}  // namespace

void StripEmoticonTokens(CString& text) {
  for (const char16_t* token : kAlwaysBlankedNames) BlankAll(text, token);
  for (int n = 400; n <= 417; ++n) BlankAll(text, NumberToken(n));
  // Members keep the animated emoticons; the tokens blanked above are refused to everyone.
  if (IsMember()) return;
  // All three spellings have to go, because MapEmoticonTokens would turn a name or code left
  // behind into the same animated number.
  for (int i = 0; i < kAnimatedCount; ++i) BlankAll(text, NumberToken(kFirstAnimated + i));
  for (const char16_t* token : kAnimatedNames) BlankAll(text, token);
  for (const char16_t* token : kAnimatedCodes) BlankAll(text, token);
}

// Works on a copy and leaves the caller's text alone. Both 【/233v】 and 【/v233】 come out as 【/559】.
CString MapEmoticonTokens(const CString& text) {
  CString out = text;
  for (int i = 0; i < kAnimatedCount; ++i) {
    const CString number = NumberToken(kFirstAnimated + i);
    out.Replace(kAnimatedNames[i], number.GetString());
    out.Replace(kAnimatedCodes[i], number.GetString());
  }
  return out;
}

// Returns the runs in text order, with code -1 for plain text. `plainCount` may be null and counts
// UTF-16 units of plain text only. For "ab【/5】c" the runs are "ab", emoticon 5 and "c", and the
// count is 3. Empty text gives no runs and a count of 0.
std::vector<EmoticonRun> SplitEmoticonText(const CString& text, int* plainCount) {
  std::vector<EmoticonRun> runs;
  int count = 0;
  CString rest = text;
  while (!rest.IsEmpty()) {
    // Has to come before the search, since FindToken does not recognise names or letter codes such
    // as 【/vwx】.
    rest = MapEmoticonTokens(rest);
    const std::u16string_view view = rest.str();
    size_t start = 0, end = 0;
    // With no token left, the whole remainder is the last plain run and the loop ends.
    if (!FindToken(view, &start, &end)) {
      runs.push_back(EmoticonRun{std::u16string(view), -1});
      count += static_cast<int>(view.size());
      break;
    }
    if (start > 0) {
      runs.push_back(EmoticonRun{std::u16string(view.substr(0, start)), -1});
      count += static_cast<int>(start);
    }
    // The token without its first two characters and its last: a number, or text that reads as 0.
    const int code = WideToInt(view.substr(start + 2, end - start - 3));
    // A token whose code is not shown disappears: it adds no run and is not counted as plain text.
    if (IsShown(code)) runs.push_back(EmoticonRun{std::u16string(), code});
    // The tail is copied into a string of its own before `rest` is overwritten, because `view`
    // owns no characters. Each pass removes at least the token, so the loop ends.
    rest = CString(std::u16string(view.substr(end)));
  }
  if (plainCount) *plainCount = count;
  return runs;
}

int InsertEmoticonText(ISklRichText* edit, const CString& text) {
  if (!edit) return 0;
  edit->Prepare();
  int count = 0;
  // The split runs once, before the first pass of the loop, and that fills `count`. Emoticons are
  // not part of the returned number, and a null edit returns 0.
  for (const EmoticonRun& run : SplitEmoticonText(text, &count)) {
    if (run.code < 0)
      edit->AppendText(run.text.c_str());
    else
      edit->AppendEmoticon(run.code);
  }
  return count;
}

namespace {

SKLFrameRecord FrameRecord(HMODULE module, int id, int width, int height, int frame) {
  SKLFrameRecord record{module, static_cast<UINT>(id), {}, width, height, frame};
  // Copies four units: the three letters and the terminating zero.
  std::copy_n(u"PNG", 4, record.type);
  return record;
}

}  // namespace

void InsertWealthBadges(CSKLShowRichEditCom* edit, bool show, int wealthLevel, int wealthStar) {
  const CDllRcImageManager* packs = CDllRcImageManager::GetInstance();
  if (!packs || !edit || !show) return;
  ResImageInfo level;
  packs->GetWealthLevelImage(wealthLevel, level);
  if (!level.valid) return;
  // The cell is sized from the level image, and its number ties the picture, the frames and the
  // stars below to the same place. On -1 nothing more is added, not even the caption.
  const int cell = edit->InsertImageCell(0, -3, level.width, level.height, 2, 12);
  if (cell == -1) return;
  if (level.frameCount == 1) {
    edit->SetCellPicture(cell, level.module, static_cast<UINT>(level.firstId), u"PNG");
  } else {
    // Frame images have consecutive resource ids, so with firstId 100 and three frames the records
    // use 100, 101 and 102, numbered 0 to 2.
    std::vector<SKLFrameRecord> frames;
    for (int k = 0; k < level.frameCount; ++k)
      frames.push_back(FrameRecord(level.module, level.firstId + k, level.width, level.height, k));
    edit->SetCellFrames(cell, frames.data(), static_cast<int>(frames.size()));
  }
  // Stars go into the cell made for the level, so they need that cell to exist. A star count of
  // zero or less leaves the level image by itself.
  if (wealthStar > 0) {
    ResImageInfo star;
    packs->GetWealthStarImage(wealthLevel, wealthStar, star);
    std::vector<SKLFrameRecord> frames;
    for (int k = 0; k < star.frameCount; ++k)
      frames.push_back(FrameRecord(star.module, star.firstId + k, 0, 0, 0));
    edit->SetCellStarFrames(cell, frames.data(), static_cast<int>(frames.size()));
  }
  // The caption follows the picture, and is reached only when the level image was valid and its
  // cell was made.
  edit->AppendRun(level.caption.GetString(), 0xFF87D3, FALSE, FALSE, FALSE, 0, nullptr, 0, 20, u"宋体");
}

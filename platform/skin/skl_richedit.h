// The rich edits: the show-rich-edit (90020) is a read-only display of lines made of coloured
// runs, links, pictures and emoticons; the rich edit (90021) is an input of text and emoticons
// whose text reads back with emoticons as tokens "【/n】".
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/skin/skl_object.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_scroll_state.h"
#include "platform/skin/skl_text_box.h"
#include "platform/skin/skl_text_breaks.h"
#include "platform/skin/skl_text_document.h"

class IVQAnimatedImage;

namespace skl {

// One piece of a rich text: characters in a format, or a picture (emoticon, image cell).
struct RichFormat {
  std::u16string face = u"宋体";
  int pixelSize = 12;
  uint32_t color = 0xFF000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int rise = 0;  // pixels the run is raised (positive) or lowered
};

struct RichPicture {
  std::vector<PixmapPtr> frames;
  std::vector<int> delaysMs;
  std::vector<PixmapPtr> overlay;  // drawn over the frames (stars over a badge)
  int width = 0, height = 0;
  int code = -1;  // emoticon code, -1 for other pictures
};

struct RichRun {
  std::u16string text;  // empty for a picture
  RichFormat format;
  std::shared_ptr<RichPicture> picture;
  bool link = false;
  DWORD linkValue = 0;
  std::function<void(DWORD)> linkCallback;
};

// Emoticon pictures come from an image module: code c is resource 1300 + c ("PNG", else "GIF").
// Each is decoded once while something shows it (skl::PictureShelf).
class EmoticonSource {
 public:
  void SetModule(HMODULE module) { module_ = module; }
  HMODULE module() const { return module_; }
  void AddSet(int set, int firstCode, int count);
  bool Knows(int code) const;
  // The picture of a known code (a drawn stand-in when the module lacks it); null otherwise.
  std::shared_ptr<RichPicture> Picture(int code);

 private:
  struct Set {
    int set, first, count;
  };
  HMODULE module_ = nullptr;
  std::vector<Set> sets_;
};

}  // namespace skl

using SklLinkCallback = void (*)(DWORD value);

// A frame record for animated image cells: module, resource id and type, size and frame index.
struct SKLFrameRecord {
  HMODULE module;
  UINT id;
  WCHAR type[32];
  int width;
  int height;
  int frame;
};

// What InsertEmoticonText writes through, on either rich edit.
class ISklRichText {
 public:
  virtual ~ISklRichText() = default;
  virtual void Prepare() = 0;
  virtual void AppendText(LPCWSTR text) = 0;
  virtual void AppendEmoticon(int code) = 0;
};

class CSKLShowRichEditCom : public CSKLControlBaseCom, public ISklRichText {
 public:
  CSKLShowRichEditCom();
  ~CSKLShowRichEditCom() override;

  // Configuration. Style bits, switches and numeric parameters are kept as given.
  void SetEditStyle(DWORD style) { style_ = style; }
  void SetSwitches(std::initializer_list<int> values) { switches_.assign(values); }
  void SetParams(std::initializer_list<int> values) { params_.assign(values); }
  void SetEmoticonModule(HMODULE module) { emoticons_.SetModule(module); }
  void AddEmoticonSet(int set, int firstCode, int count) { emoticons_.AddSet(set, firstCode, count); }
  // The module whose "PNG" resources InsertImageById and AppendTipLine show (without one, the
  // emoticon module's).
  void SetImageModule(HMODULE module) { imageModule_ = module; }
  // Lines beyond the limit are dropped from the top (0: no limit); a line shows at most 2,000
  // characters, a longer one is cut on a whole character and ends in "…".
  void SetLineLimit(int lines);
  BOOL IsReady() const { return TRUE; }

  // Building lines.
  void BeginLine();
  void AppendRun(LPCWSTR text, COLORREF color, BOOL bold, BOOL italic, BOOL link, DWORD linkValue,
                 SklLinkCallback callback, int rise, int sizeDelta, LPCWSTR face);
  // Same, with any callable as the link's callback.
  void AppendLinkRun(LPCWSTR text, COLORREF color, std::function<void(DWORD)> callback, DWORD value, int rise,
                     int sizeDelta, LPCWSTR face);
  // Text with number tokens shown as emoticons, in `format` (`value` is kept as given).
  void AppendTextWithEmoticons(LPCWSTR text, const CHARFORMATW* format, int value);
  void EndLine();
  // A line of its own: picture `imageId` then the text.
  void AppendTipLine(int imageId, LPCWSTR text, COLORREF color, LPCWSTR face);
  // Picture `id` of the image module (a line of its own when `newLine`).
  void InsertImageById(int id, BOOL newLine);
  // Pictures from files in the resource store, by path, through `source` (returns the bytes).
  using ImageSource = std::function<std::vector<uint8_t>(LPCWSTR path)>;
  void InsertStaticImage(LPCWSTR path, const ImageSource& source);
  void InsertAnimatedImage(LPCWSTR path, const ImageSource& source);

  // Image cells: a picture slot of `width` x `height` in the current line; its index, or -1.
  // Pictures of a module, and bytes given with a name, are decoded once for all the lines that
  // show them and go with the last of these lines.
  int InsertImageCell(int flags, int rise, int width, int height, int gap, int reserved);
  BOOL FillImageCell(int cell, const BYTE* bytes, DWORD length, LPCWSTR name);
  BOOL SetCellPicture(int cell, HMODULE module, UINT id, LPCWSTR type);
  BOOL SetCellFrames(int cell, const SKLFrameRecord* frames, int count);
  BOOL SetCellStarFrames(int cell, const SKLFrameRecord* frames, int count);

  // Scrolling: mode 1 always to the end; mode 3 to the end unless the reader scrolled up or
  // locked the screen. The owner hears the scroll state (WM_SKL_RICHEDITNOTIFY kind 2).
  void Scroll(int mode);
  void ScrollToEnd();
  BOOL IsAtEnd() const { return scroll_.AtEnd(); }
  void SetScreenLock(BOOL locked);
  BOOL GetScreenLock() const { return locked_; }
  void Clear();

  int GetLineCount() const;
  // The plain text of line `index` (pictures as their tokens or as a blank).
  std::u16string GetLineText(int index) const;
  // The text of the runs of line `index` with their colours (tests).
  const std::vector<skl::RichRun>& GetLineRuns(int index) const;
  // Client rectangle of run `run` of line `line` as laid out now; empty when out of view.
  RECT GetRunRect(int line, int run);
  // Lines laid out since the view was made, a line laid out again at a new width counting again
  // (tests and benchmarks: each line is laid out once when it ends).
  int GetLinesLaidOut() const;

  // ISklRichText
  void Prepare() override {}
  void AppendText(LPCWSTR text) override;
  void AppendEmoticon(int code) override;

  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool OnWheel(int delta) override;
  bool OnKeyDown(UINT vk, bool ctrl, bool shift) override;
  bool ReportsClicks() const override { return true; }
  bool TakesKeys() const override { return true; }

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseDown(POINT pt) override;
  void OnMouseUp(POINT pt, bool inside) override;
  void OnMouseMove(POINT pt, bool pressed) override;
  void OnRectChanged() override;
  void OnTimer(int slot) override;

 private:
  class Lines;
  // Every run of the line being built comes in here, where the line's length is bounded.
  void AddRun(skl::RichRun run);
  // Wraps the lines again when the width changed and updates the scroll range.
  void Relayout();
  void NotifyScroll(int mode);
  std::shared_ptr<skl::RichPicture> Cell(int cell) const;
  // Shows the frames of a decode, which may be shared with other lines, in a cell.
  BOOL ShowInCell(int cell, const std::shared_ptr<skl::RichPicture>& decoded);
  void DropUnusedCells();
  void StartAnimationTimer();
  // Decodes the first picture of each frame record into one of the cell's frame lists.
  BOOL SetCellAnimation(int cell, const SKLFrameRecord* frames, int count,
                        std::vector<skl::PixmapPtr> skl::RichPicture::*target);
  std::unique_ptr<Lines> lines_;
  std::vector<skl::RichRun> pending_;
  size_t lineChars_ = 0;  // characters of the pending line
  bool lineCut_ = false;
  bool cutBurst_ = false;  // the lines since the last whole one were cut
  bool inLine_ = false;
  int lineLimit_ = 0;
  DWORD style_ = 0;
  std::vector<int> switches_, params_;
  skl::EmoticonSource emoticons_;
  HMODULE imageModule_ = nullptr;
  SklScrollState scroll_;
  bool locked_ = false;
  int dragFrom_ = -1, dragPos_ = 0;
  int animationTick_ = 0;
  // Image cells by number from firstCell_ on; a cell lives as long as its line.
  std::deque<std::weak_ptr<skl::RichPicture>> cells_;
  int firstCell_ = 0;
};

class CSKLRichEditCom : public skl::TextBox<CSKLControlBaseCom>, public ISklRichText {
 public:
  CSKLRichEditCom();
  ~CSKLRichEditCom() override;

  // ES_MULTILINE, ES_WANTRETURN and ES_READONLY say how it edits; all bits are kept as given.
  void SetEditStyle(DWORD style);
  void SetSwitches(std::initializer_list<int> values) { switches_.assign(values); }
  void SetParams(std::initializer_list<int> values) { params_.assign(values); }
  void SetEmoticonModule(HMODULE module) { emoticons_.SetModule(module); }
  void AddEmoticonSet(int set, int firstCode, int count) { emoticons_.AddSet(set, firstCode, count); }
  void SetDefaultCharFormat(const CHARFORMATW& format);
  // Most characters (emoticons count one each) the input takes; 0: no limit.
  void SetTextLimit(int chars) { editor_.SetLimit(chars); }
  // Steps Ctrl+Z (and the menu's Undo) can take back; Ctrl+Y puts them back.
  void SetUndoLimit(int steps);
  BOOL Redo();

  // The content with emoticons as number tokens "【/n】".
  std::u16string GetTokenText() const;
  // Copies GetTokenText into `buffer` (at most size - 1 characters and a zero); the length.
  int GetTokenText(LPWSTR buffer, int size) const;
  // Replaces the content; number tokens of known codes become emoticons.
  void SetTokenText(LPCWSTR text);
  void Clear();
  void SetFocus();
  // Inserts emoticon `code` at the caret (replacing the selection); with notify the owner hears
  // the change. False when the code is unknown or the limit is reached.
  BOOL InsertEmoticon(int code, BOOL notify);
  int GetEmoticonCount() const;
  int GetTextLength() const { return editor_.size(); }

  // ISklRichText: Prepare empties the input.
  void Prepare() override { Clear(); }
  void AppendText(LPCWSTR text) override;
  void AppendEmoticon(int code) override;

  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool OnKeyDown(UINT vk, bool ctrl, bool shift) override;
  bool OnWheel(int delta) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  int CaretUnitAt(POINT pt) override;
  int UnitUnder(POINT pt) override;
  void OnEdited(bool notify) override;

 private:
  class Layout;
  // Up, Down, Page Up and Page Down: the caret goes to another line, keeping its column.
  void MoveByLines(UINT vk, bool shift);
  void EnsureLayout();
  DWORD style_ = 0;
  std::vector<int> switches_, params_;
  skl::RichFormat format_;
  skl::EmoticonSource emoticons_;
  int scroll_ = 0;
  std::unique_ptr<Layout> layout_;
};

// Library windows outside forms: pop-up menus (resources of type 90018 in the skin), bubble tips
// and tooltips. Each is a small top-level window of its own that the library draws.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/skin/skl_defs.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_res.h"

class CSkinObjResBaseCom;

namespace skl {

// A top-level pop-up window drawn by `Content`; hidden, not destroyed, between uses.
class PopupWindow {
 public:
  class Content {
   public:
    virtual ~Content() = default;
    virtual void Paint(Painter& painter, SIZE size) = 0;
    virtual void OnMouseMove(POINT) {}
    virtual void OnClick(POINT) {}
    virtual void OnDismiss() {}  // Esc, or the pop-up lost the activation
  };
  // What the pop-up is; its window class is the one Win32 gives that kind, which tells the desktop
  // how to treat the window.
  enum class Kind { kMenu, kDropDown, kTooltip };
  PopupWindow(Content* content, Kind kind);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  // Shows at `screen` with `size`, over `owner`; activate takes the keyboard (menus do). It stays
  // within the work area: where it does not fit below, its bottom goes to `flipBottom` (by default
  // the point itself), and it is pushed in from the edges.
  void Show(HWND owner, POINT screen, SIZE size, bool activate, std::optional<LONG> flipBottom = {});
  void Hide();
  void Redraw();
  bool IsShown() const;
  HWND hwnd() const { return hwnd_; }
  static PopupWindow* FromHwnd(HWND hwnd);

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  Content* content_;
  Kind kind_;
  HWND hwnd_ = nullptr;
};

}  // namespace skl

class CSKLPopupMenuCom : public CSKLObjCom {
 public:
  explicit CSKLPopupMenuCom(std::u16string name);
  ~CSKLPopupMenuCom() override;

  struct Item {
    UINT id;  // 0: a separator
    std::u16string text;
    bool visible = true;
    bool enabled = true;
  };
  void AddItem(UINT id, std::u16string text);
  // The message the chosen item's id is posted with (WM_SKL_MENUCOMMAND unless set).
  void SetCommandMessage(UINT msg) { commandMessage_ = msg; }
  UINT GetCommandMessage() const { return commandMessage_; }
  BOOL SetItemVisible(UINT id, BOOL visible);
  void SetAllItemsVisible(BOOL visible);
  BOOL IsItemVisible(UINT id) const;
  BOOL EnableItem(UINT id, BOOL enable);
  // Opens the menu with its top-left corner at the screen point; the item chosen is posted to
  // `owner` as WM_SKL_MENUCOMMAND (wParam the item id). Returns at once. False when no item is
  // visible or the owner is no window.
  BOOL TrackPopupMenu(UINT style, HWND owner, POINT screen, CSkinObjResBaseCom* anchor = nullptr);
  void Close();
  BOOL IsOpen() const;
  // The open menu of this thread, if any (tests pick items through it).
  static CSKLPopupMenuCom* OpenMenu();
  // Screen rectangle of a visible item of the open menu; false when it is not shown.
  BOOL GetItemScreenRect(UINT id, RECT* out) const;
  HWND GetMenuWindow() const;
  const std::vector<Item>& items() const { return items_; }

 private:
  class View;
  std::vector<Item> items_;
  UINT commandMessage_ = WM_SKL_MENUCOMMAND;
  std::unique_ptr<View> view_;
};

// A bubble with a short text pointing at a control; it goes away by itself after a while or on
// the next click.
class CBubbleTipsWnd {
 public:
  // Shows `text` under `anchor` (a control of `owner`'s form) for `ms` milliseconds.
  static void ShowBubbleTips(HWND owner, CSkinObjResBaseCom* anchor, LPCWSTR text, UINT ms = 3000);
  // Shows `text` with its arrow at a screen point.
  static void ShowBubbleTipsAt(HWND owner, POINT screen, LPCWSTR text, UINT ms = 3000);
  static void HideBubbleTips();
  // The text shown now; empty when hidden (tests).
  static std::u16string CurrentText();
  static HWND GetWindow();
};

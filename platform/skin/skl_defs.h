// Numbers of the skin UI library that programs see: object type ids, resource type ids,
// notifications sent to the owner window and the records some of them carry.
#pragma once

#include "platform/gfx/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/types.h"

class CSkinObjResBaseCom;

// Object types (GetObjectByCaption) and resource types (CSKLRes::GetResObject).
inline constexpr int SKL_TYPE_ANY = 0;
inline constexpr int SKL_TYPE_BUTTON = 90001;
inline constexpr int SKL_TYPE_CHECKBOX = 90002;
inline constexpr int SKL_TYPE_COMBOBOX = 90003;
inline constexpr int SKL_TYPE_FORM = 90004;
inline constexpr int SKL_TYPE_SIMPLEEDIT = 90005;
inline constexpr int SKL_TYPE_ANIMATION = 90007;
inline constexpr int SKL_TYPE_RADIOBOX = 90008;
inline constexpr int SKL_TYPE_PROGRESS = 90011;
inline constexpr int SKL_TYPE_SLIDER = 90012;
inline constexpr int SKL_TYPE_STATIC = 90014;
inline constexpr int SKL_TYPE_TAB = 90015;
inline constexpr int SKL_TYPE_POPUPMENU = 90018;
inline constexpr int SKL_TYPE_LOGO = 90019;
inline constexpr int SKL_TYPE_SHOWRICHEDIT = 90020;
inline constexpr int SKL_TYPE_RICHEDIT = 90021;
inline constexpr int SKL_TYPE_LISTCTRL = 90024;
inline constexpr int SKL_TYPE_FREEDRAW = 90028;
inline constexpr int SKL_TYPE_SCROLLCONTAINER = 90030;
inline constexpr int SKL_RES_IMAGE = 101;
inline constexpr int SKL_RES_TEXTSTYLE = 102;
inline constexpr int SKL_RES_IMAGELIST = 136;

// List control column formats, as a list view's.
inline constexpr int SKL_COLUMN_LEFT = 0;
inline constexpr int SKL_COLUMN_RIGHT = 1;
inline constexpr int SKL_COLUMN_CENTER = 2;

// Notifications to the owner window. wParam is the control unless noted.
inline constexpr UINT WM_SKL_BUTTONDOWN = 1027;
inline constexpr UINT WM_SKL_CLICK = 1028;
inline constexpr UINT WM_SKL_MOUSEHOVER = 1861;    // every mouse move over a control
inline constexpr UINT WM_SKL_ITEMACTIVATE = 1862;  // double click
inline constexpr UINT WM_SKL_MOUSELEAVE = 1863;
inline constexpr UINT WM_SKL_MOUSEENTER = 1891;
inline constexpr UINT WM_SKL_HIDE_ANIM_END = 1921;  // wParam 0
inline constexpr UINT WM_SKL_RCLICK = 3031;         // right button released over a control
inline constexpr UINT WM_SKL_SETFOCUS = 3033;
inline constexpr UINT WM_SKL_KILLFOCUS = 3034;
inline constexpr UINT WM_SKL_TABCHANGED = 3074;    // wParam new index, lParam tab control
inline constexpr UINT WM_SKL_TABITEMCLICK = 3078;  // wParam item id, lParam tab control
inline constexpr UINT WM_SKL_EDITCHANGE = 3203;
inline constexpr UINT WM_SKL_CHECKCHANGED = 3205;    // lParam new value (0 or 1)
inline constexpr UINT WM_SKL_RICHEDITNOTIFY = 3206;  // wParam SKLRichEditNotify*
inline constexpr UINT WM_SKL_FREEDRAW = 3207;        // wParam SKLFreeDrawInfo*
inline constexpr UINT WM_SKL_MENUCOMMAND = 5152;     // wParam item id
inline constexpr UINT WM_SKL_SLIDERTRACK = 5344;

// WM_SKL_FREEDRAW: the control asks its owner to paint `target` (client coordinates of the
// window, or of the caller's device context for DrawCurrentLayerEx) into `hdc`.
struct SKLFreeDrawInfo {
  CSkinObjResBaseCom* control;
  HDC hdc;
  RECT* target;
};

// WM_SKL_RICHEDITNOTIFY kinds.
inline constexpr int SKL_RN_TEXTCHANGED = 1;  // editable rich edit: the text changed
inline constexpr int SKL_RN_SCROLLSTATE = 2;  // a = scroll mode (1 or 3), b != 0: not at the end
inline constexpr int SKL_RN_SCREENLOCK = 3;   // a = locked (0 or 1)
inline constexpr int SKL_RN_LINKTEXT = 14;    // a = LPCWSTR text of a link without callback
struct SKLRichEditNotify {
  int kind;
  CSkinObjResBaseCom* control;
  LPARAM a;
  LPARAM b;
};

// Button state slots for images: backgrounds 0-4, the icon drawn over them 5.
inline constexpr int SKL_STATE_NORMAL = 0;
inline constexpr int SKL_STATE_PRESSED = 1;
inline constexpr int SKL_STATE_FOCUSED = 2;
inline constexpr int SKL_STATE_HOT = 3;
inline constexpr int SKL_STATE_DISABLED = 4;
inline constexpr int SKL_STATE_ICON = 5;

// Character format of the rich edits (the fields the programs fill).
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFE_BOLD = 0x0001;
inline constexpr DWORD CFE_ITALIC = 0x0002;
inline constexpr DWORD CFE_UNDERLINE = 0x0004;
struct CHARFORMATW {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[32];
};

// TrackPopupMenu style: the point is the menu's top-left corner.
inline constexpr UINT SKL_TPM_LEFTTOP = 1;

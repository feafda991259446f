/*
 * Draws a grid of emoticon pictures, follows the pointer over it and puts the hovered emoticon
 * into a rich edit on a click. LoadSet fills the item list with codes, pictures and cells;
 * painting and hit testing both read that list. The link between them is m_nHovered, which holds
 * an emoticon code and not an index: a mouse move sets it, Paint frames it and a button release
 * inserts it. Bind has to come before the mouse handlers, which do nothing without a draw control
 * or a target.
 */
#include "orvanta/room/chat/VideoFaceShow.h"

#include "common/SkinContext.h"
#include "orvanta/app/core/ProgramContext.h"
#include "platform/gfx/gdi.h"

namespace {
// Item i of a set has resource firstId + i and emoticon code firstCode + i. In kMemberSet, item 3
// is resource 1804 and code 504.
struct FaceSet {
  int pack;  // among the program's image packs
  const WCHAR* type;
  UINT firstId;
  int firstCode;
  int count;
};
constexpr FaceSet kFreeSet{2, u"PNG", 1300, 0, 95};      // packgamma
constexpr FaceSet kMemberSet{0, u"GIF", 1801, 501, 59};  // packalpha
constexpr COLORREF kBack = RGB(69, 48, 102);
constexpr COLORREF kLines = RGB(137, 108, 178);
constexpr COLORREF kHover = RGB(250, 250, 250);
constexpr char kLimitTip[] = "输入表情数已达到最大限制";

// Gives null when the skin or its image library is missing. The caller owns the image and must
// Release it.
IVQAnimatedImage* NewImage() {
  CSKLRes* skin = GetSkinContext().skin;
  IVQImageEffect* factory = skin ? skin->GetVqImageDll() : nullptr;
  return factory ? factory->CreateAnimatedImage() : nullptr;
}
}  // namespace

CVideoFaceShow::~CVideoFaceShow() {
  ReleaseImages();
}

void CVideoFaceShow::Bind(CSkinObjResBaseCom* drawControl, CWnd* owner, CSKLRichEditCom* target) {
  m_pDraw = drawControl;
  m_pOwner = owner;
  m_pTarget = target;
}

void CVideoFaceShow::ReleaseImages() {
  for (FaceItem& item : m_items) {
    if (item.image) item.image->Release();
    item.image = nullptr;
  }
}

void CVideoFaceShow::LoadSet(int set) {
  const FaceSet* chosen = set == 0 ? &kFreeSet : set == 4 ? &kMemberSet : nullptr;
  // An unknown set number leaves before anything is released, so the grid keeps its present
  // pictures.
  if (!chosen) return;
  // FaceItem does not release its image by itself, so this must come before assign overwrites the
  // pointers.
  ReleaseImages();
  m_items.assign(static_cast<size_t>(chosen->count), FaceItem{});
  const CProgramContext* context = CProgramContext::GetInstance();
  HMODULE module = context ? context->m_hResourceDlls[chosen->pack] : nullptr;
  for (int i = 0; i < chosen->count; ++i) {
    FaceItem& item = m_items[static_cast<size_t>(i)];
    item.code = chosen->firstCode + i;
    item.image = NewImage();
    // A picture the pack lacks leaves its cell blank.
    if (item.image && !item.image->LoadFromResource(module, chosen->firstId + static_cast<UINT>(i),
                                                    chosen->type, 0, -1, -1, -1)) {
      item.image->Release();
      item.image = nullptr;
    }
    // Cells run row by row: item 20 is column 4 of row 1, so left is 124 and top is 31.
    const LONG left = kCell * (i % kColumns), top = kCell * (i / kColumns);
    item.cell = RECT{left, top, left + kCell, top + kCell};
  }
  // The old code belongs to the set just dropped; without the reset a click could still insert it.
  m_nHovered = -1;
  if (m_pDraw) m_pDraw->DirectDraw();
}

void CVideoFaceShow::Paint(const SKLFreeDrawInfo* info) {
  if (!info || !info->hdc || !info->target) return;
  const RECT target = *info->target;
  const int width = target.right - target.left, height = target.bottom - target.top;
  if (width <= 0 || height <= 0) return;
  // Everything is drawn into a bitmap first and copied once, which avoids flicker. Cells count
  // from the control's corner, so drawing starts at 0,0 and the copy adds the target's offset.
  HDC memory = CreateCompatibleDC(info->hdc);
  HBITMAP bitmap = CreateCompatibleBitmap(info->hdc, width, height);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  SetStretchBltMode(memory, HALFTONE);
  const RECT all{0, 0, width, height};
  HBRUSH back = CreateSolidBrush(kBack);
  HBRUSH frame = CreateSolidBrush(kLines);
  HBRUSH hover = CreateSolidBrush(kHover);
  FillRect(memory, &all, back);
  FrameRect(memory, &all, frame);
  HPEN pen = CreatePen(PS_SOLID, 1, kLines);
  HGDIOBJ oldPen = SelectObject(memory, pen);
  for (int x = kCell; x <= kCell * (kColumns - 1); x += kCell) {
    MoveToEx(memory, x, 0, nullptr);
    LineTo(memory, x, height);
  }
  // Five lines at 31 to 155 divide six rows, enough for the larger set: 95 items in 16 columns
  // fill five rows and 15 cells of the sixth.
  for (int y = kCell; y <= kCell * 5; y += kCell) {
    MoveToEx(memory, 0, y, nullptr);
    LineTo(memory, width, y);
  }
  for (const FaceItem& item : m_items) {
    if (item.code == m_nHovered && m_nHovered != -1) FrameRect(memory, &item.cell, hover);
    if (item.image) {
      // The picture is 26 px wide and high inside the 31-px cell, so it leaves the hover frame on
      // the cell's edge uncovered.
      const RECT picture{item.cell.left + 2, item.cell.top + 2, item.cell.left + 28, item.cell.top + 28};
      item.image->DrawFrame(0, memory, &picture);
    }
  }
  BitBlt(info->hdc, target.left, target.top, width, height, memory, 0, 0, SRCCOPY);
  // GDI does not delete a pen or bitmap that is still selected into a device context, so the old
  // ones go back first.
  SelectObject(memory, oldPen);
  SelectObject(memory, oldBitmap);
  DeleteObject(pen);
  DeleteObject(back);
  DeleteObject(frame);
  DeleteObject(hover);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

bool CVideoFaceShow::PointInControl(POINT pt) const {
  if (!m_pDraw || !m_pDraw->IsVisible()) return false;
  const RECT r = m_pDraw->GetRect();
  return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

void CVideoFaceShow::OnMouseMove(POINT pt) {
  int code = -1;
  if (PointInControl(pt)) {
    const RECT r = m_pDraw->GetRect();
    const POINT local{pt.x - r.left, pt.y - r.top};
    for (const FaceItem& item : m_items) {
      // Cells without a picture cannot be hovered. The right and bottom edges are exclusive, so x
      // = 31 belongs to the second column alone.
      if (item.image && local.x >= item.cell.left && local.x < item.cell.right && local.y >= item.cell.top &&
          local.y < item.cell.bottom) {
        code = item.code;
        break;
      }
    }
  }
  // Redraws only when the hovered code changes, not on each move within a cell.
  if (code == m_nHovered) return;
  m_nHovered = code;
  if (m_pDraw) m_pDraw->DirectDraw();
}

void CVideoFaceShow::OnLButtonUp(POINT pt, bool ctrl) {
  if (!m_pTarget || !PointInControl(pt)) return;
  if (m_nHovered != -1) {
    // The count is taken before the insert: with a maximum of 5 and five emoticons in the input,
    // the next click brings the tip.
    if (m_nMaximum != -1 && m_pTarget->GetEmoticonCount() >= m_nMaximum) {
      CBubbleTipsWnd::ShowBubbleTips(m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr, m_pTarget,
                                     CString(kLimitTip).GetString());
    } else {
      m_pTarget->InsertEmoticon(m_nHovered, TRUE);
    }
  }
  // Focus on the input deactivates the picker and so hides it; Ctrl keeps it for more picks.
  if (!ctrl) m_pTarget->SetFocus();
}

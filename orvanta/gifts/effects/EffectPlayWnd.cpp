#include "orvanta/gifts/effects/EffectPlayWnd.h"

#include <malloc.h>

#include <memory>
#include <new>

#include "orvanta/app/core/RoomServices.h"
#include "platform/win/win32.h"

CEffectPlayWnd* g_pEffectPlayWnd = nullptr;

namespace {

constexpr UINT kShowAtRoomFlags = 1557;  // no size, z-order, activation, owner z-order or changing

bool FormShown(CSkinObjResBaseCom* form) {
  return form && form->IsVisible();
}

bool Within(CSkinObjResBaseCom* object, const CSkinObjResBaseCom* layer) {
  for (; object && layer; object = object->GetParent())
    if (object == layer) return true;
  return false;
}

}  // namespace

CEffectPlayWnd::CEffectPlayWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_VideoEffects", owner, kBaseWndClose | kBaseWndMin) {
  // Layered from its creation, when the room is entered and nothing waits: the display makes its
  // window with per-pixel alpha then, not again on the first show while an effect starts.
  m_dwCreateExStyle = WS_EX_LAYERED;
}

CEffectPlayWnd::~CEffectPlayWnd() {
  if (m_hWnd && ::IsWindow(m_hWnd) && m_luckyDoorEggs.IsRunning()) m_luckyDoorEggs.DeleteAnimation();
}

int CEffectPlayWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  // The window shows what composition gives it, with per-pixel alpha: its transparent pixels are
  // not part of it, so clicks there reach the room.
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  m_pGiftControl = m_pSkin->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_GiftEffect", 0);
  if (m_pGiftControl) m_gift.Init(this, m_pSkin, m_pGiftControl);
  if (CSkinObjResBaseCom* banner = m_pSkin->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Broadcast", 0))
    m_broadcast.Init(this, banner);
  if (CSkinObjResBaseCom* mount = m_pSkin->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_MountEnter", 0))
    m_mount.Init(this, mount);
  if (m_pGiftControl) m_luckyDoorEggs.Init(this, m_pGiftControl);
  return 1;
}

LRESULT CEffectPlayWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SKL_FREEDRAW: return OnFreeDraw(wParam, lParam);
    case WM_SKL_CLICK: return OnSklClick(wParam, lParam);
    // The skin reports the click (on the button's release) before this window sees the release.
    case WM_LBUTTONDOWN:
      m_pressedAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_bPressed = true;
      break;
    case WM_LBUTTONUP: m_bPressed = false; break;
    case WM_DESTROY:
      // The players' forms and controls go with the window; their timers must not reach them.
      m_gift.Unbind();
      m_broadcast.Unbind();
      m_mount.Unbind();
      m_luckyDoorEggs.Unbind();
      m_pGiftControl = nullptr;
      break;
    default: break;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CEffectPlayWnd::OnFreeDraw(WPARAM wParam, LPARAM) {
  const auto* info = reinterpret_cast<const SKLFreeDrawInfo*>(wParam);
  if (!info) return 1;
  if (m_gift.OnFreeDraw(info)) return 0;
  if (m_broadcast.OnFreeDraw(info)) return 0;
  if (m_mount.OnFreeDraw(info)) return 0;
  if (m_luckyDoorEggs.OnFreeDraw(info)) return 0;
  return 1;
}

LRESULT CEffectPlayWnd::OnSklClick(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  const POINT* pressedAt = m_bPressed ? &m_pressedAt : nullptr;
  if (m_broadcast.OnClick(control, pressedAt)) return 0;
  if (Within(control, m_mount.GetForm()) && m_broadcast.GetControl() &&
      (pressedAt ? m_broadcast.HitTestAt(*pressedAt) : m_broadcast.HitTest()) != -1 &&
      m_broadcast.OnClick(m_broadcast.GetControl(), pressedAt))
    return 0;
  if (control == m_gift.GetComboSendButton() && m_gift.OnComboSend()) return 0;
  if (m_luckyDoorEggs.OnClick()) return 0;
  return 1;
}

void CEffectPlayWnd::UpdateVisibility(bool forceShow) {
  if (!m_hWnd) return;
  if (!forceShow && !m_gift.IsActive() && !FormShown(m_broadcast.GetForm()) &&
      !FormShown(m_mount.GetForm()) && !m_luckyDoorEggs.IsRunning()) {
    if (IsWindowVisible()) {
      ShowWindow(SW_HIDE);
      // Every effect has ended and let go of its pictures: the heap's free pages go back too,
      // where the allocator would keep them for pictures that may never come.
      malloc_trim(0);
    }
    return;
  }
  ShowAtRoomCorner();
}

void CEffectPlayWnd::ShowAtRoomCorner() {
  if (!m_hWnd) return;
  HWND room = ::GetWindow(m_hWnd, GW_OWNER);
  RECT rect{};
  if (room && ::GetWindowRect(room, &rect))
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, 0, 0, kShowAtRoomFlags);
  // Composed before it maps, so its clear pixels pass clicks from the first moment.
  if (!IsWindowVisible() && m_pFgForm) m_pFgForm->DirectDraw();
  ShowWindow(SW_SHOWNOACTIVATE);
}

void EnsureEffectPlayWnd() {
  CWnd* room = LiveRoomWindow();
  if (!room || !room->GetSafeHwnd()) return;
  // The overlay lives until the process ends; its window goes with the room's.
  static std::unique_ptr<CEffectPlayWnd> overlay;
  if (!g_pEffectPlayWnd) {
    overlay.reset(new (std::nothrow) CEffectPlayWnd(room));
    g_pEffectPlayWnd = overlay.get();
    if (!g_pEffectPlayWnd) return;
  }
  if (!g_pEffectPlayWnd->GetSafeHwnd()) {
    g_pEffectPlayWnd->m_pOwner = room;  // a room made again owns the overlay's new window
    g_pEffectPlayWnd->Create(u"礼物特效", room->GetSafeHwnd());
  }
}

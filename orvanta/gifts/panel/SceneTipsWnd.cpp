/*
 * Shows a gift's animation, price and values in a window above its icon. ShowAt creates the window
 * when there is none, and OnCreate then looks up the skin controls by caption. FillAndPlace reads
 * the gift's data from the scene gift source, starts the player and writes the texts. Paint
 * messages for the animation control go through WindowProc to PaintTipAnimation, which draws the
 * player's current frame. Close destroys the window and drops the control pointers, so the next
 * ShowAt starts from creation again.
 */
#include "orvanta/gifts/panel/SceneTipsWnd.h"

#include <algorithm>
#include <cstdio>

#include "common/CoinText.h"
#include "common/SkinContext.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/gifts/panel/ItemListObj.h"
#include "orvanta/gifts/panel/SceneGiftSource.h"
#include "platform/win/window.h"

namespace {

constexpr int kTipFlags = 16;
constexpr int kGifType = 103;
constexpr uint32_t kPointsCardGift = 151;
constexpr int kSwitchPoints = 21;

bool SwitchOpen(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(id) != 0;
}

CString Printf(const char* format, uint64_t value) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(value));
  return CString(text);
}

// Pins instead of wrapping: a price of 30,000,000 times 200 is 6,000,000,000, which becomes
// 4,294,967,295.
uint32_t Clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

}  // namespace

LRESULT PaintTipAnimation(const CGifPlayerObj& player, const CSkinObjResBaseCom* control,
                          const SKLFreeDrawInfo* info) {
  if (!info || !control || info->control != control || !player.image()) return 1;
  if (control->IsVisible() && info->hdc && info->target)
    player.image()->DrawFrame(player.frame(), info->hdc, info->target);
  return 0;
}

CSceneTipsWnd::CSceneTipsWnd() : CPembaBaseWnd(u"Skyloom_SceneTips", nullptr, kTipFlags) {}

void CSceneTipsWnd::ShowAt(CWnd* owner, uint32_t giftId, const RECT& item) {
  if (!GetSafeHwnd()) {
    if (!owner) return;
    // Creating a window can move the keyboard focus, so it is noted before Create and put back
    // even when Create fails.
    const HWND focus = ::GetFocus();
    m_pOwner = owner;
    const BOOL made = Create(u"道具Tips", owner->GetSafeHwnd());
    if (focus) ::SetFocus(focus);
    if (!made) return;
  }
  m_giftId = giftId;
  FillAndPlace(item);
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CSceneTipsWnd::Close() {
  if (!GetSafeHwnd()) return;
  ShowWindow(SW_HIDE);
  m_player.Stop();
  CWnd::DestroyWindow();
  // The controls belong to the window just destroyed; nulling the pointers makes GetText return
  // null until OnCreate finds new ones.
  m_pName = nullptr;
  m_pAnimation = nullptr;
  std::fill(std::begin(m_pProp), std::end(m_pProp), nullptr);
  m_pPrompt = nullptr;
}

CSKLStaticCom* CSceneTipsWnd::GetText(int index) const {
  if (index == 0) return m_pName;
  if (index >= 1 && index <= 4) return m_pProp[index - 1];
  return index == 5 ? m_pPrompt : nullptr;
}

int CSceneTipsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (!m_pFgForm) return 0;
  auto text = [this](const char16_t* caption) {
    return dynamic_cast<CSKLStaticCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, caption, 0));
  };
  m_pName = text(u"Static_PropName");
  m_pAnimation = dynamic_cast<CSKLControlBaseCom*>(
      m_pFgForm->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Prop", 0));
  if (CSkinObjResBaseCom* form = m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Prop", 0)) {
    const char16_t* captions[] = {u"Static_Prop1", u"Static_Prop2", u"Static_Prop3", u"Static_Prop4"};
    for (int i = 0; i < 4; ++i)
      m_pProp[i] = dynamic_cast<CSKLStaticCom*>(form->GetObjectByCaption(SKL_TYPE_STATIC, captions[i], 0));
  }
  m_pPrompt = text(u"Static_Prompt1");
  return 0;
}

void CSceneTipsWnd::FillAndPlace(const RECT& item) {
  // The four value lines and the prompt are written below without further checks, so a skin
  // lacking one of them gets no text; the name line may be missing.
  if (!m_pProp[0] || !m_pProp[1] || !m_pProp[2] || !m_pProp[3] || !m_pPrompt) return;
  const ISceneGiftSource* source = GetSceneGiftSource();
  SceneGiftTip tip;
  if (!source || !source->FindTip(m_giftId, &tip)) return;
  m_player.Init(m_pAnimation, kGifType, static_cast<uint16_t>(m_giftId & 0xFFFF));
  m_player.Play();
  if (m_pName)
    m_pName->SetText2(tip.name + u"（" + FormatCoinText(tip.price) + u"Pemba币/" +
                      FormatCoinTextWan(Clamp32(uint64_t{tip.price} * 200)) + u"金币）");
  if (m_giftId == kPointsCardGift) {
    if (m_pName) m_pName->SetText2(tip.name + u"（" + u"免费）");
    m_pProp[0]->SetText2(u"活动专属礼物，赠送提升");
    m_pProp[1]->SetText2(u"排名,快送给心爱的TA吧！");
    m_pProp[1]->SetVisible2(TRUE, TRUE, 0);
    m_pProp[2]->SetText2(u"");
  } else {
    // A price of 200 reads 20000 while the switch is open and 200 otherwise.
    if (SwitchOpen(kSwitchPoints))
      m_pProp[0]->SetText2(CString(u"积分") + Printf(":  %llu", uint64_t{tip.price} * 100));
    else
      m_pProp[0]->SetText2(CString(u"礼物值") + Printf(":  %llu", tip.price));
    // A fate value of 0 means none is set, and the price stands in for it.
    m_pProp[2]->SetText2(CString(u"缘分值") + Printf(":  %llu", tip.fateValue ? tip.fateValue : tip.price));
  }
  // Comes after the branch above so that a running window replaces the second line, even the one
  // just written for gift 151. With a window value of 150 and a price of 200 the line shows 150 *
  // 200 / 100 = 300.
  if (tip.windowValue != 0) {
    CSKLRes* skin = GetSkinContext().skin;
    if (CSKLTextStyleCom* style = skin ? skin->TextStyle(u"Orange_9_LC") : nullptr)
      m_pProp[1]->SetTextStyle(style);
    m_pProp[1]->SetText2(CString(u"用户获积分卡：") +
                         Printf("%llu", uint64_t{tip.windowValue} * tip.price / 100));
    m_pProp[1]->SetVisible2(TRUE, TRUE, 0);
  }
  m_pPrompt->SetText2(CString(u"一次送出") + Printf("%llu", tip.minPlayCount) + u"个以上触发礼物特效");
  PlaceTipAbove(this, item);
}

LRESULT CSceneTipsWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return 0;
  if (msg == WM_SKL_FREEDRAW)
    return PaintTipAnimation(m_player, m_pAnimation, reinterpret_cast<const SKLFreeDrawInfo*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

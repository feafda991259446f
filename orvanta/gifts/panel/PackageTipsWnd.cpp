/*
 * Shows a tip above a package item with its animation, its name and, for the packages in a small
 * table, a few lines of text. ShowAt creates the window when there is none, which makes OnCreate
 * bind the controls, and then fills and places it. WindowProc draws the animation from the player
 * that FillAndPlace started. Close destroys the window and forgets the controls, so the next
 * ShowAt builds both anew.
 */
#include "orvanta/gifts/panel/PackageTipsWnd.h"

#include <algorithm>

#include "orvanta/gifts/panel/ItemListObj.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/panel/SceneTipsWnd.h"

namespace {

constexpr int kTipFlags = 16;
constexpr int kGifType = 301;

// The values index m_pTexts, so their order must match the captions in OnCreate.
enum Text { kName = 0, kProp1, kProp2, kProp3, kProp4, kProp5, kTail1, kTail2 };

struct PackageTexts {
  uint32_t id;
  const char16_t* prop1;  // "%u": the owned count
  const char16_t* prop2;
  const char16_t* prop3;
  const char16_t* prop4;
  const char16_t* tail1;
};

// Only the first text goes through Format: twelve of package 70 read "拥有：12根". Package 42 has no
// placeholder there, so its count is not shown.
constexpr PackageTexts kTexts[] = {
    {42, u"期限：1天", u"礼物值：10", u"", u"缘分值：10", u"时效道具，需在领取后24小时内使用"},
    {61, u"拥有：%u张", u"说明：增加公会荣耀之巅", u"      积分", u"", u"时效道具，需在领取后7天内使用"},
    {62, u"拥有：%u颗", u"说明：增加小公举排名", u"通过领工资，运镖，糖果", u"宝箱，糖果任务等获得",
     u"时效道具，需在领取后24小时内使用"},
    {70, u"拥有：%u根", u"礼物值：5", u"", u"缘分值：5", u"一次送出10个以上触发礼物特效"},
};

}  // namespace

CPackageTipsWnd::CPackageTipsWnd() : CPembaBaseWnd(u"Skyloom_PackageTips", nullptr, kTipFlags) {}

void CPackageTipsWnd::ShowAt(CWnd* owner, uint32_t packageId, const RECT& item) {
  // The owner matters only for creating the window; while it exists, a different owner changes
  // nothing.
  if (!GetSafeHwnd()) {
    if (!owner) return;
    m_pOwner = owner;
    if (!Create(u"包裹Tips", owner->GetSafeHwnd())) return;
  }
  m_packageId = packageId;
  FillAndPlace(item);
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CPackageTipsWnd::Close() {
  if (!GetSafeHwnd()) return;
  ShowWindow(SW_HIDE);
  // The player stops while its control still exists, and the pointers are cleared because the
  // controls go with the window.
  m_player.Stop();
  CWnd::DestroyWindow();
  std::fill(std::begin(m_pTexts), std::end(m_pTexts), nullptr);
  m_pAnimation = nullptr;
}

int CPackageTipsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  // Without a form the window still opens, but the texts stay null and FillAndPlace returns at
  // once.
  if (!m_pFgForm) return 0;
  const char16_t* captions[] = {u"Static_PropName",    u"Static_Prop1",      u"Static_Prop2",
                                u"Static_Prop3",       u"Static_Prop4",      u"Static_Prop5",
                                u"Static_PromptTail1", u"Static_PromptTail2"};
  for (int i = 0; i < 8; ++i)
    m_pTexts[i] =
        dynamic_cast<CSKLStaticCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, captions[i], 0));
  m_pAnimation = dynamic_cast<CSKLControlBaseCom*>(
      m_pFgForm->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Prop", 0));
  return 0;
}

void CPackageTipsWnd::FillAndPlace(const RECT& item) {
  for (CSKLStaticCom* text : m_pTexts)
    if (!text) return;
  // The window is reused from package to package, so lines the next one doesn't set must not
  // linger.
  for (CSKLStaticCom* text : m_pTexts) text->SetText2(u"");
  // Only the low 16 bits choose the animation, so id 65578 would play that of 42.
  m_player.Init(m_pAnimation, kGifType, static_cast<uint16_t>(m_packageId & 0xFFFF));
  m_player.Play();
  PlaceTipAbove(this, item);
  const CPackageCatalogue& catalogue = GetPackageCatalogue();
  // A package not in the catalogue keeps its animation and place but gets no text.
  if (!catalogue.Find(m_packageId)) return;
  m_pTexts[kName]->SetText2(catalogue.GetName(m_packageId));
  for (const PackageTexts& t : kTexts) {
    if (t.id != m_packageId) continue;
    CString owned;
    owned.Format(t.prop1, catalogue.GetCount(m_packageId));
    m_pTexts[kProp1]->SetText2(owned);
    m_pTexts[kProp2]->SetText2(t.prop2);
    m_pTexts[kProp3]->SetText2(t.prop3);
    m_pTexts[kProp4]->SetText2(t.prop4);
    m_pTexts[kTail1]->SetText2(t.tail1);
  }
}

LRESULT CPackageTipsWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Clicks on the skin end here and never reach the base window.
  if (msg == WM_SKL_CLICK) return 0;
  if (msg == WM_SKL_FREEDRAW)
    return PaintTipAnimation(m_player, m_pAnimation, reinterpret_cast<const SKLFreeDrawInfo*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

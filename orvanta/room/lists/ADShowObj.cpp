/*
 * Shows a rotating set of advertisements with one radio button per ad. InitUI requests the list,
 * OnAdListReply reads it into m_carousel, and SetupAds builds m_views in the same order, so one
 * index serves both. Pictures are read from the ad folder or downloaded there first. A timer
 * advances the carousel, and OnFreeDraw paints from its current index and slide phase. A click on
 * a radio selects that ad; a click on the picture opens a web page.
 */
#include "orvanta/room/lists/ADShowObj.h"

#include <cstdio>
#include <filesystem>

#include "common/DrawHelpers.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/SetupConfig.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/files.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kRotateTimer = 1125;
constexpr uint32_t kRotateIntervalMs = 100;
constexpr LONG kRadioPitch = 30;
constexpr char kDefaultPage[] = "/activity/union/index.html";

bool FileExists(const std::string& ansiPath) {
  // With an error code, a failed lookup counts as a missing file instead of throwing.
  std::error_code error;
  return std::filesystem::exists(platform::NativePathAnsi(ansiPath), error);
}

// The operator's activity page on the web service's host.
std::string DefaultPage() {
  const CSetupConfig* config = GetSetupConfig();
  std::string base = config ? config->BaseUrl : "";
  const size_t scheme = base.find("://");
  // The search starts behind the scheme's own slashes, which would otherwise be taken for the
  // path. A base of scheme, host and "/api" is cut to scheme and host; one without a path is kept
  // whole.
  const size_t path = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path != std::string::npos) base.resize(path);
  return base + kDefaultPage;
}

}  // namespace

// The picture is a GDI handle, which DeleteObject has to free.
void CADShowObj::BitmapDeleter::operator()(HBITMAP bitmap) const {
  DeleteObject(bitmap);
}

int CADShowObj::InitUI(CSkinObjResBaseCom* root, CWnd* owner) {
  if (!root || !owner) return 0;
  m_pRoot = root;
  m_pOwner = owner;
  m_pPicture = root->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_ADShow", 0);
  // Both are children of the picture control, so without it there are no radios and SetupAds stops
  // after storing the ids.
  if (m_pPicture) {
    m_pRadioTemplate = m_pPicture->GetObjectByCaption(SKL_TYPE_RADIOBOX, u"RadioBox_Pic", 0);
    m_pIndicators = m_pPicture->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_ADSelectList", 0);
  }
  if (m_pIndicators) m_pIndicators->SetVisible2(FALSE, FALSE, 0);
  const CSetupConfig* config = GetSetupConfig();
  // With no list address nothing is requested and the panel stays without ads.
  if (config && config->ADUrl[0])
    m_http.RegGetHttpDataObserver(config->ADUrl, [this](bool ok, const uint8_t* data, unsigned long size) {
      return OnAdListReply(ok, data, size);
    });
  return 1;
}

bool CADShowObj::OnAdListReply(bool ok, const uint8_t* data, unsigned long size) {
  // A failed or unreadable reply returns before the radios and views are touched.
  if (!ok || !data) return true;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!m_carousel.ReadList(text)) return true;
  // Views point at these radios, so both go together. Starting from an empty vector also gives
  // SetupAds fresh entries with no old radio or picture.
  if (m_pIndicators) m_pIndicators->RemoveAllSubObjects();
  m_views.clear();
  SetupAds();
  return true;
}

void CADShowObj::SetupAds() {
  const auto& ads = m_carousel.Ads();
  // Sized before the controls are checked, so that m_views matches the ad list even when no radio
  // can be made.
  m_views.resize(ads.size());
  for (size_t i = 0; i < ads.size(); ++i) m_views[i].id = ads[i].id;
  if (!m_pRadioTemplate || !m_pIndicators || !m_pPicture || ads.empty()) return;
  const CSetupConfig* config = GetSetupConfig();
  for (size_t i = 0; i < ads.size(); ++i) {
    CSkinObjResBaseCom* radio = m_pRadioTemplate->CopyObject(m_pIndicators);
    // The entry stays in m_views without a radio, which keeps the later indexes in step with the
    // carousel.
    if (!radio) continue;
    radio->SetUserData(static_cast<DWORD_PTR>(static_cast<uint32_t>(ads[i].id)));
    m_views[i].radio = radio;
    const auto name = AdPictureFileName(ads[i].pic);
    // An unusable name means neither a load nor a download; the ad keeps its radio but has no
    // picture.
    if (!name) {
      WriteLog("[CADShowObj] 广告图片名不可用(%s)\n", ads[i].pic.c_str());
      continue;
    }
    const std::string path = GetAdPicDir() + *name;
    if (FileExists(path)) {
      LoadPicture(ads[i].id, path);
      continue;
    }
    std::error_code error;
    std::filesystem::create_directories(platform::NativePathAnsi(GetAdPicDir()), error);
    const std::string url = std::string(config ? config->ADPicBaseUrl : "") + ads[i].pic;
    // Id and path are copied into the callback, because the download can finish after this loop
    // and even after a new list has replaced this one. LoadPicture then searches by id, and an id
    // no longer listed changes nothing.
    const int id = ads[i].id;
    m_http.RegDownFileObserver(url.c_str(), path.c_str(), [this, id, path](bool done, int, int) {
      if (done) LoadPicture(id, path);
      return true;
    });
  }
  LayoutIndicators();
  // A single ad has nothing to rotate to, so it starts no timer.
  if (ads.size() > 1 && CTimerManager::GetInstance())
    CTimerManager::GetInstance()->SetTimer(this, kRotateTimer, kRotateIntervalMs, 1);
}

void CADShowObj::LoadPicture(int id, const std::string& path) {
  if (!m_pPicture) return;
  const RECT r = m_pPicture->GetRect();
  // Does not stop at the first match: ads sharing an id each get a bitmap of their own, so no
  // handle is freed twice.
  for (AdView& view : m_views)
    if (view.id == id)
      view.picture.reset(
          LoadImageFileBitmap(platform::AnsiToWide(path).c_str(), r.right - r.left, r.bottom - r.top));
  m_pPicture->Invalidate();
}

void CADShowObj::LayoutIndicators() {
  if (!m_pIndicators || m_views.empty()) return;
  const RECT list = m_pIndicators->GetRect();
  const LONG n = static_cast<LONG>(m_views.size());
  for (LONG i = 0; i < n; ++i) {
    CSkinObjResBaseCom* radio = m_views[static_cast<size_t>(i)].radio;
    if (!radio) continue;
    RECT r = radio->GetRect();
    const LONG width = r.right - r.left;
    // Centres n slots of 30 pixels and starts each radio 15 into its slot. In a list 300 wide with
    // 3 ads the first slot begins at (300 - 90) / 2 = 105, so the radios start at 120, 150 and
    // 180.
    r.left = list.left + (list.right - list.left - kRadioPitch * n) / 2 + kRadioPitch * i + 15;
    r.right = r.left + width;
    r.top = list.top;
    r.bottom = list.bottom;
    radio->SetRect(r);
    radio->SetVisible2(TRUE, FALSE, 0);
  }
  SelectRadio(0, FALSE);
  if (m_pRoot) m_pRoot->Invalidate();
}

void CADShowObj::SelectRadio(size_t index, BOOL notify) {
  if (index >= m_views.size()) return;
  if (auto* radio = dynamic_cast<CSklRadioBoxCom*>(m_views[index].radio)) radio->SetValue(1, notify);
}

CSkinObjResBaseCom* CADShowObj::RadioOf(size_t index) const {
  return index < m_views.size() ? m_views[index].radio : nullptr;
}

HBITMAP CADShowObj::PictureOf(size_t index) const {
  return index < m_views.size() ? m_views[index].picture.get() : nullptr;
}

int CADShowObj::OnTimer(UINT id) {
  if (id != kRotateTimer) return 1;
  // Read before Tick, to be compared with the position after it.
  const size_t shown = m_carousel.Current();
  const uint32_t phase = m_carousel.Phase();
  if (const auto selected = m_carousel.Tick()) SelectRadio(*selected, TRUE);
  // A resting ad looks the same from tick to tick: only a tick that moved the pictures repaints.
  if (m_pPicture && (m_carousel.Current() != shown || m_carousel.Phase() != phase)) m_pPicture->Invalidate();
  return 1;
}

int CADShowObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (control == m_pPicture) {
    std::string page = DefaultPage();
    if (m_pOwner && !m_carousel.Ads().empty()) {
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
      const RECT r = m_pPicture->GetRect();
      // During a slide two ads are visible, so the x position inside the picture decides which was
      // hit: client x 250 with the picture at 100 asks for 150. An ad without a page of its own
      // falls back to the default one.
      if (const auto ad = m_carousel.AdAt(cursor.x - r.left, r.right - r.left))
        if (!m_carousel.Ads()[*ad].url.empty()) page = m_carousel.Ads()[*ad].url;
    }
    OpenUrl(page.c_str());
    return 1;
  }
  for (size_t i = 0; i < m_views.size(); ++i) {
    if (m_views[i].radio != control) continue;
    // The carousel moves along with the radio; otherwise the next tick would go on from the old
    // ad.
    m_carousel.Select(i);
    SelectRadio(i, FALSE);
    if (m_pPicture) m_pPicture->Invalidate();
    return 1;
  }
  return 0;
}

int CADShowObj::OnFreeDraw(const SKLFreeDrawInfo* info) {
  if (!info || !m_pPicture || info->control != m_pPicture) return 0;
  // The request is for this control, so it counts as handled even with nothing to paint.
  if (!m_pPicture->IsVisible() || m_views.empty() || !info->hdc || !info->target) return 1;
  const RECT t = *info->target;
  const int width = t.right - t.left, height = t.bottom - t.top;
  const int phase = static_cast<int>(m_carousel.Phase());
  const size_t current = m_carousel.Current();
  // Halfway through a slide in a picture 400 wide, shift is 200: the right half of the current ad
  // is drawn on the left and the left half of the next one beside it. At phase 0 the current ad
  // fills the whole width.
  const int shift = phase * width / static_cast<int>(CAdCarousel::kSlideTicks);
  if (HBITMAP picture = PictureOf(current))
    AlphaBlendBitmap(info->hdc, picture, t.left, t.top, width - shift, height, shift, 0, width - shift,
                     height, 255);
  if (phase != 0)
    if (HBITMAP next = PictureOf(current + 1 < m_views.size() ? current + 1 : 0))
      AlphaBlendBitmap(info->hdc, next, t.left + width - shift, t.top, shift, height, 0, 0, shift, height,
                       255);
  return 1;
}

#include "game/ui/RankListView.h"

#include <cstdio>
#include <string>

#include "game/app/PembaUserInfo.h"
#include "platform/gfx/gdi.h"
#include "platform/win/wstr.h"

namespace {
std::u16string Format(const char* format, unsigned value) {
  char text[32];
  snprintf(text, sizeof text, format, value);
  return platform::AnsiToWide(text);
}
}  // namespace

bool CRankListView::Init(CSkinObjResBaseCom* form, LPCWSTR caption) {
  m_pForm = form;
  m_pList = form ? static_cast<CSKLVQListCtrlCom*>(form->GetObjectByCaption(SKL_TYPE_LISTCTRL, caption, 0))
                 : nullptr;
  if (!m_pList) return false;
  m_pList->DeleteAllColumns();
  m_pList->InsertColumn(0, u"名次", 100, 0, SKL_COLUMN_CENTER);
  m_pList->InsertColumn(1, u"用户", 175);
  m_pList->InsertColumn(2, u"Pemba币", 100);
  return true;
}

COLORREF CRankListView::RowColour(int) {
  return RGB(255, 255, 255);
}

void CRankListView::Fill(const std::vector<RankEntry>& entries, const WCHAR* unit, bool amountMode) {
  if (!m_pList) return;
  // The columns set up at binding stay (their headers too); only the rank column's width follows
  // the mode. A list that lost its columns gets them back.
  const int rankWidth = amountMode ? 100 : 30;
  if (m_pList->GetColumnCount() > 0) {
    m_pList->SetColumnWidth(0, rankWidth);
  } else {
    m_pList->InsertColumn(0, u"名次", rankWidth, 0, SKL_COLUMN_CENTER);
    m_pList->InsertColumn(1, u"用户", 175);
    if (!amountMode) m_pList->InsertColumn(2, u"次数", 100);
  }
  const CPembaUserInfo* user = GetUserInfo();
  const uint32_t own = user ? user->GetUserId() : 0;
  m_pList->DeleteAllItems();
  for (size_t i = 0; i < entries.size(); ++i) {
    const RankEntry& entry = entries[i];
    const unsigned rank = static_cast<unsigned>(i + 1);
    const int row = m_pList->InsertItem(-1, Format(rank == 100 ? "%u" : "  %u", rank).c_str());
    if (row < 0) continue;
    // A user id of 0 is nobody: before the host names the user no row is the own one.
    const COLORREF colour =
        (own != 0 && entry.userId == own) ? RGB(31, 253, 19) : RowColour(static_cast<int>(rank));
    m_pList->SetItemData(row, entry.userId);
    m_pList->SetItemTextColor(row, colour);
    const std::u16string name =
        entry.name.empty() ? Format("%u", entry.userId) : platform::AnsiToWide(entry.name);
    m_pList->SetItemText(row, 1, name.c_str());
    if (!amountMode) {
      const std::u16string count = Format("   %d", entry.count) + unit;
      m_pList->SetItemText(row, 2, count.c_str());
    }
  }
  m_pList->DirectRedraw2();
}

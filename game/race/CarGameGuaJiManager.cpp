/*
 * Keeps the settings and per-car results of automatic betting and answers which car comes next.
 * LoadSettings fills the fields from the ini file, SetRunning checks them, saves them and starts a
 * run, and ChooseCar and AdvanceCustomOrder then serve it round by round. AddRound gathers what
 * the two totals add up. Cars are numbered 1 to 6 here and 0 means no car.
 */
#include "game/race/CarGameGuaJiManager.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "game/app/PembaUserInfo.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/win32.h"

namespace {

constexpr char kAutoSection[] = "AutoSetting";
constexpr char kSettingSection[] = "Setting";
constexpr WCHAR kFileName[] = u"CarGame.ini";
constexpr float kMinStake = 0.1f;
// The slack above 50 lets a stake of 50 pass after LoadSettings has nudged it to 50.0001.
constexpr float kMaxStake = 50.001f;

// A function-local static; while it is empty, ProgramFolder asks for the module's own folder.
std::u16string& ProgramFolderOverride() {
  static std::u16string folder;
  return folder;
}

// Callers append names straight to the result, so the folder has to end with a backslash.
std::u16string ProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  WCHAR buffer[260] = {};
  CFileHelper::GetModuleDir(buffer, 260);
  return buffer;
}

std::string Ansi(const std::u16string& wide) {
  return platform::WideToAnsi(wide);
}

// The error_code overload makes a failed lookup answer false instead of throwing.
bool IsFolder(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::is_directory(platform::NativePath(path), error);
}

}  // namespace

void CCarGameGuaJiManager::SetProgramFolderForTesting(std::u16string folder) {
  ProgramFolderOverride() = std::move(folder);
}

// Without a user object the id is 0, which gives "users\0\".
std::u16string CCarGameGuaJiManager::UserFolder() {
  const CPembaUserInfo* user = GetUserInfo();
  char id[16];
  snprintf(id, sizeof id, "%u", user ? user->GetUserId() : 0u);
  return ProgramFolder() + u"users\\" + platform::AnsiToWide(id) + u"\\";
}

std::u16string CCarGameGuaJiManager::LegacyFile() {
  return ProgramFolder() + kFileName;
}

uint32_t CCarGameGuaJiManager::ChooseCar() {
  uint32_t car = 0;
  switch (m_dwMode) {
    case 1: car = m_dwMostWinsCar; break;
    case 2: car = m_dwFewestWinsCar; break;
    case 3:
      // The remainder is 0 to 5, so adding one gives a car from 1 to 6.
      srand(static_cast<unsigned>(time(nullptr)));
      car = static_cast<uint32_t>(rand() % 6 + 1);
      break;
    case 4: car = m_dwColdCar; break;
    case 5: car = m_dwSpecifiedCar; break;
    case 6:
      // One character names one car: '3' gives 3. The index is checked because the order can be
      // replaced by a shorter one.
      if (!m_strCustomOrder.empty() && m_dwOrderIndex < m_strCustomOrder.size())
        car = static_cast<uint32_t>(m_strCustomOrder[m_dwOrderIndex] - u'0');
      break;
    default: break;
  }
  // Catches whatever the settings held: '9' gives 9 and a character below '0' wraps to a huge
  // number, and both become 0.
  return car <= 6 ? car : 0;
}

void CCarGameGuaJiManager::AdvanceCustomOrder() {
  if (m_dwMode != 6 || m_strCustomOrder.empty()) return;
  const uint32_t next = m_dwOrderIndex + 1;
  // With the order "135" the index runs 0, 1, 2 and back to 0; an order of one character stays at
  // 0.
  m_dwOrderIndex = (next > 0 && next < m_strCustomOrder.size()) ? next : 0;
}

bool CCarGameGuaJiManager::IsSettingValid() const {
  if (m_fStake < kMinStake || m_fStake > kMaxStake) return false;
  if (m_dwMode == 0) return false;
  if (m_dwMode == 6 && m_strCustomOrder.empty()) return false;
  return true;
}

// Makes the same tests in the same order as IsSettingValid; change both together, or a refused
// start has no text.
std::u16string CCarGameGuaJiManager::GetSettingError() const {
  if (m_fStake < kMinStake || m_fStake > kMaxStake) return u"请输入Pemba币数量!";
  if (m_dwMode == 0) return u"请选择挂机方式!";
  if (m_dwMode == 6 && m_strCustomOrder.empty()) return u"请设置自定义循环顺序!";
  return u"";
}

bool CCarGameGuaJiManager::SetRunning(bool run) {
  // A refused start changes nothing and calls no observer.
  if (run && !IsSettingValid()) return false;
  m_bRunning = run ? 1 : 0;
  // Reset before the observers run, so a bet placed from one of them begins with the first car of
  // the order.
  m_dwOrderIndex = 0;
  if (run) {
    SaveSettings();
    // Only a start clears the results; after a stop they can still be shown.
    m_results = {};
  }
  if (m_onSettingsButton) m_onSettingsButton();
  if (m_onRunning) m_onRunning(run);
  return true;
}

void CCarGameGuaJiManager::LoadSettings() {
  // Noted before any reading, so even a failed load counts as done for this user.
  m_dwLoadedUser = GetUserInfo() ? GetUserInfo()->GetUserId() : 0;
  std::u16string file = LegacyFile();
  // A legacy file takes precedence over the per-user one for as long as it exists.
  const bool legacy = PathFileExistsW(file.c_str()) != FALSE;
  if (!legacy) {
    std::u16string folder;
    if (!EnsureUserFolder(&folder)) return;
    file = folder + kFileName;
  }
  const std::string path = Ansi(file);
  char text[32] = {};
  GetPrivateProfileStringA(kAutoSection, "AutoCoin", "0.1", text, sizeof text, path.c_str());
  // The nudge guards against cut-off: 0.7f lies just below 0.7 and would be sent as 60 hundredths,
  // while 0.7001 gives 70.
  const float read = static_cast<float>(static_cast<float>(atof(text)) + 0.0001f);
  if (static_cast<double>(read) < 0.1)
    m_fStake = 0.1f;
  else if (read > kMaxStake)
    m_fStake = 50.0f;
  else
    m_fStake = read;
  // Mode and car are taken as read; ChooseCar answers 0 for values it can't use.
  m_dwMode = GetPrivateProfileIntA(kAutoSection, "ModuleType", 0, path.c_str());
  m_dwSpecifiedCar = GetPrivateProfileIntA(kAutoSection, "SpecilyCar", 0, path.c_str());
  char order[260] = {};
  GetPrivateProfileStringA(kAutoSection, "CustomOrder", "", order, sizeof order, path.c_str());
  m_strCustomOrder = platform::AnsiToWide(order);
  m_dwExplain = GetPrivateProfileIntA(kSettingSection, "Expain", 0, path.c_str());
  if (legacy) {
    // The per-user copy is written first; the legacy file goes only once that worked, so a
    // failed write loses nothing.
    std::u16string folder;
    if (!EnsureUserFolder(&folder)) {
      Release_WriteLogF("赛车挂机设置迁移失败，保留旧文件\n");
      return;
    }
    // SaveSettings writes to the user's folder, not to the path just read. If it fails, the next
    // load finds the legacy file and tries again.
    if (SaveSettings())
      DeleteFileW(LegacyFile().c_str());
    else
      Release_WriteLogF("赛车挂机设置迁移失败，保留旧文件\n");
  }
}

bool CCarGameGuaJiManager::EnsureUserFolder(std::u16string* folder) const {
  // users\ and users\<uid>\ are both made as needed.
  const std::u16string users = ProgramFolder() + u"users\\";
  // CreateDirectoryW makes one level only, so the parent comes first. The second IsFolder accepts
  // a folder that somebody else made in between.
  if (!IsFolder(users) && !CreateDirectoryW(users.c_str(), nullptr) && !IsFolder(users)) return false;
  *folder = UserFolder();
  if (!IsFolder(*folder) && !CreateDirectoryW(folder->c_str(), nullptr) && !IsFolder(*folder)) return false;
  return true;
}

bool CCarGameGuaJiManager::SaveSettings() {
  std::u16string folder;
  if (!EnsureUserFolder(&folder)) return false;
  const std::string path = Ansi(folder + kFileName);
  char text[64];
  bool ok = true;
  snprintf(text, sizeof text, "%.1f", static_cast<double>(m_fStake));
  // The write stands before "&& ok", so the later keys are still written after one has failed.
  ok = WritePrivateProfileStringA(kAutoSection, "AutoCoin", text, path.c_str()) && ok;
  snprintf(text, sizeof text, "%u", m_dwMode);
  ok = WritePrivateProfileStringA(kAutoSection, "ModuleType", text, path.c_str()) && ok;
  snprintf(text, sizeof text, "%u", m_dwSpecifiedCar);
  ok = WritePrivateProfileStringA(kAutoSection, "SpecilyCar", text, path.c_str()) && ok;
  ok =
      WritePrivateProfileStringA(kAutoSection, "CustomOrder", Ansi(m_strCustomOrder).c_str(), path.c_str()) &&
      ok;
  return ok;
}

bool CCarGameGuaJiManager::SaveExplainShown() {
  std::u16string folder;
  if (!EnsureUserFolder(&folder)) return false;
  const std::string path = Ansi(folder + kFileName);
  // Set before the write: a failed write still ends the pending state for this session.
  m_dwExplain = 1;
  return WritePrivateProfileStringA(kSettingSection, "Expain", "1", path.c_str()) != FALSE;
}

// Bets and winnings are added separately, so a caller can book winnings later with 0 bets without
// counting a second play.
bool CCarGameGuaJiManager::AddRound(uint32_t car, uint32_t bets, float winnings) {
  if (car < 1 || car > 6) return false;
  m_results[car - 1].bets += bets;
  m_results[car - 1].winnings += winnings;
  return true;
}

bool CCarGameGuaJiManager::GetCarResult(uint32_t car, GuaJiCarResult* out) const {
  // On failure *out is left as it was.
  if (car < 1 || car > 6 || !out) return false;
  *out = m_results[car - 1];
  return true;
}

uint32_t CCarGameGuaJiManager::GetTotalPlays() const {
  uint32_t total = 0;
  for (const auto& r : m_results) total += r.bets;
  return total;
}

float CCarGameGuaJiManager::GetTotalWinnings() const {
  float total = 0;
  for (const auto& r : m_results) total += r.winnings;
  return total;
}

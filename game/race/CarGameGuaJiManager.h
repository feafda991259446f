// Hang-up (automatic betting): the settings, the running flag, the per-car results of the current
// run, and the car each strategy picks. Settings live in "CarGame.ini" in the user's folder under
// the program folder ("users\<uid>\"), migrated once from a legacy file beside the program.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/Singleton.h"

struct GuaJiCarResult {
  uint32_t bets = 0;
  float winnings = 0.0f;
};

class CCarGameGuaJiManager : public Singleton<CCarGameGuaJiManager> {
 public:
  CCarGameGuaJiManager() = default;
  ~CCarGameGuaJiManager() override = default;

  // The car 1 to 6 for the next hang-up bet, or 0 for none.
  uint32_t ChooseCar();
  void AdvanceCustomOrder();
  uint8_t GetBetFlags() const { return static_cast<uint8_t>((m_bUseTicket ? 1 : 0) | (m_bUseBill ? 2 : 0)); }
  bool IsSettingValid() const;
  std::u16string GetSettingError() const;
  // Starts (with valid settings only) or stops hang-up.
  bool SetRunning(bool run);
  bool IsRunning() const { return m_bRunning != 0; }

  void LoadSettings();
  // Writes the AutoSetting keys; false when the folder or the file could not be written.
  bool SaveSettings();
  bool SaveExplainShown();
  bool IsExplainPending() const { return m_dwExplain == 0; }

  bool AddRound(uint32_t car, uint32_t bets, float winnings);
  bool GetCarResult(uint32_t car, GuaJiCarResult* out) const;
  uint32_t GetTotalPlays() const;
  float GetTotalWinnings() const;

  uint32_t GetMode() const { return m_dwMode; }
  void SetMode(uint32_t mode) { m_dwMode = mode; }
  float GetStake() const { return m_fStake; }
  void SetStake(float stake) { m_fStake = stake; }
  const std::u16string& GetCustomOrder() const { return m_strCustomOrder; }
  void SetCustomOrder(std::u16string order) { m_strCustomOrder = std::move(order); }
  uint32_t GetSpecifiedCar() const { return m_dwSpecifiedCar; }
  void SetSpecifiedCar(uint32_t car) { m_dwSpecifiedCar = car; }
  void SetUseTicket(bool on) { m_bUseTicket = on ? 1 : 0; }
  bool GetUseTicket() const { return m_bUseTicket != 0; }
  void SetUseBill(bool on) { m_bUseBill = on ? 1 : 0; }
  bool GetUseBill() const { return m_bUseBill != 0; }
  void SetMostWinsCar(uint32_t car) { m_dwMostWinsCar = car; }
  void SetFewestWinsCar(uint32_t car) { m_dwFewestWinsCar = car; }
  void SetColdCar(uint32_t car) { m_dwColdCar = car; }
  uint32_t GetColdCar() const { return m_dwColdCar; }
  uint32_t GetCustomOrderIndex() const { return m_dwOrderIndex; }
  // The user whose file the settings were last read for.
  uint32_t GetLoadedUser() const { return m_dwLoadedUser; }

  // Who hears that hang-up started or stopped: the race window and the settings window while they
  // exist.
  void SetRunningObserver(std::function<void(bool running)> observer) { m_onRunning = std::move(observer); }
  void SetSettingsObserver(std::function<void()> observer) { m_onSettingsButton = std::move(observer); }

  // The per-user folder "<program folder>users\<uid>\" and the legacy file, as wide Windows paths.
  static std::u16string UserFolder();
  static std::u16string LegacyFile();
  // Where files are read and written; the program folder unless a test points elsewhere.
  static void SetProgramFolderForTesting(std::u16string folder);

 private:
  bool EnsureUserFolder(std::u16string* folder) const;

  uint32_t m_dwMode = 0;
  std::u16string m_strCustomOrder;
  float m_fStake = 0.0f;
  std::array<GuaJiCarResult, 6> m_results{};
  uint32_t m_dwMostWinsCar = 0;
  uint32_t m_dwFewestWinsCar = 0;
  uint32_t m_dwColdCar = 0;
  uint32_t m_dwSpecifiedCar = 0;
  uint8_t m_bUseTicket = 1;
  uint8_t m_bUseBill = 1;
  uint32_t m_dwOrderIndex = 0;
  uint8_t m_bRunning = 0;
  uint32_t m_dwExplain = 0;
  uint32_t m_dwLoadedUser = 0;
  std::function<void(bool)> m_onRunning;
  std::function<void()> m_onSettingsButton;
};

inline CCarGameGuaJiManager* GetGuaJiManager() {
  return CCarGameGuaJiManager::GetInstance();
}

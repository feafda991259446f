// Hang-up settings: stake, strategy, specified car, custom order and the two bet options, and the
// one button that starts and stops hang-up. Values live in the manager; the window reads them when
// it opens and writes them at start.
#pragma once

#include <string>

#include "common/PembaBaseWnd.h"

class CCarGameGuaJiSettingWnd : public CPembaWndBase {
 public:
  explicit CCarGameGuaJiSettingWnd(CWnd* owner);
  ~CCarGameGuaJiSettingWnd() override;

  void LoadFromManager();
  void UpdateCouponCount();
  void StartOrStop();
  void RefreshStartButton();

  // The first point and one digit after it; digits, and no more than 50.
  static std::u16string SanitizeStakeText(const std::u16string& text);
  // Digits 1 to 6, at most six.
  static std::u16string SanitizeOrderText(const std::u16string& text);
  // Coupons a stake text would use: a tenth of a coin each, at most the coupons held.
  static uint32_t CouponsFor(const std::u16string& stakeText, bool useCoupons, uint32_t held);
  // The strategy of radio box n (1 to 6).
  static uint32_t ModeOfRadio(int n);

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnClose() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  CSKLSimpleEditCom* m_pStake = nullptr;
  CSKLCheckBoxCom* m_pCheck1 = nullptr;
  CSKLCheckBoxCom* m_pCheck2 = nullptr;
  CSKLStaticCom* m_pCount = nullptr;
  CSklRadioBoxCom* m_pRadios[6] = {};
  CSKLComboBoxCom* m_pCar = nullptr;
  CSKLSimpleEditCom* m_pOrder = nullptr;
  CSKLStaticCom* m_pOrderPrompt = nullptr;
  CSKLButtonCom* m_pStart = nullptr;

 private:
  void CheckRadio(int index);
  int CheckedRadio() const;
  int SelectedCar() const;
};

void ShowGuaJiSettingWnd(CWnd* owner);
CCarGameGuaJiSettingWnd* GetGuaJiSettingWnd();
void CloseGuaJiSettingWnd();

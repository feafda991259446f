// The send form's numbers apart from its controls: the amount and count as typed, the server's
// minimum counts by amount, and the checks a packet passes before it is sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CThrowBonusInput {
 public:
  static constexpr uint32_t kMaxCount = 1000;
  static constexpr uint32_t kCountAboveMax = 999;

  enum class Check {
    kOk,
    kNoCount,        // "红包个数不能为空"
    kAboveMaximum,   // the amount is past what the request's 32 bits of hundredths carry
    kShareTooSmall,  // "单个红包金额不得少于0.01Pemba币", also an amount that is no amount
    kBalanceTooLow,  // the recharge box
    kBelowMinimum,   // "红包个数不得少于%s个"
  };

  // The amount box's text rewritten: digits and the first point (unless it comes first) stay; a
  // zero in first place followed by a digit gives way to that digit.
  static std::u16string RewriteAmount(std::u16string_view text);
  // The largest amount the request carries, in hundredths.
  static constexpr uint64_t kMaxAmount = UINT32_MAX;

  // Coins and hundredths of a rewritten amount ("1.5" 150, "1.05" 105, "12" 1200); false for more
  // than two decimals. An amount past 64 bits reads as UINT64_MAX, so it stays past kMaxAmount.
  static bool ParseAmount(std::u16string_view text, uint64_t* hundredths);
  // The count box's number (a fraction cut off); above 1000 it becomes 999.
  static uint32_t ParseCount(std::u16string_view text);

  // The (minimum amount, minimum count) pairs in the server's order.
  void SetMinimumList(std::vector<std::pair<uint32_t, uint32_t>> pairs) { m_minimums = std::move(pairs); }
  // Amount refresh: stores the amount and takes the count rule of the first pair whose minimum
  // amount is above it (none: the rule stays). The count box then shows MinimumCount().
  void SetAmountText(std::u16string_view rewritten);
  void SetCount(uint32_t count) { m_count = count; }

  // The amount the request carries; 0 while the typed one is no amount or past kMaxAmount.
  uint32_t Amount() const { return AmountTooLarge() ? 0 : static_cast<uint32_t>(m_amount); }
  // The amount as typed, for the coin text, which shows a too large amount as it is.
  uint64_t TypedAmount() const { return m_amount; }
  bool AmountValid() const { return m_amountValid; }
  bool AmountTooLarge() const { return m_amount > kMaxAmount; }
  uint32_t Count() const { return m_count; }
  uint32_t MinimumCount() const { return m_minimumCount; }
  // The checks in order against the coin balance; the first that fails.
  Check Verify(uint32_t balance) const;

 private:
  std::vector<std::pair<uint32_t, uint32_t>> m_minimums;
  uint32_t m_minimumCount = 0;
  uint64_t m_amount = 0;  // hundredths
  bool m_amountValid = true;
  uint32_t m_count = 0;
};

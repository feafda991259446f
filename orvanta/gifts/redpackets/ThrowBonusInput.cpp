/*
 * Turns typed text into an amount in hundredths and a count, and judges both before a packet is
 * sent. SetAmountText expects text that has been through RewriteAmount; it stores the amount and
 * picks the count rule. Verify reads only what was stored, so amount and count have to be set
 * before it.
 */
#include "orvanta/gifts/redpackets/ThrowBonusInput.h"

#include <limits>

namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

std::u16string CThrowBonusInput::RewriteAmount(std::u16string_view text) {
  std::u16string out;
  bool point = false;
  for (char16_t c : text) {
    if (IsDigit(c)) {
      out += c;
    } else if (c == u'.' && !point && !out.empty()) {
      out += c;
      point = true;
    }
  }
  // One zero goes at most: "007" becomes "07", while "0.5" stays because a point follows the zero.
  if (out.size() >= 2 && out[0] == u'0' && IsDigit(out[1])) out.erase(0, 1);
  return out;
}

bool CThrowBonusInput::ParseAmount(std::u16string_view text, uint64_t* hundredths) {
  constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();
  // Past this, ten times the value and a digit no longer fit in 64 bits.
  constexpr uint64_t kLastSafe = (kSaturated - 9) / 10;
  uint64_t value = 0;
  int decimals = -1;  // -1: no point yet
  for (char16_t c : text) {
    if (c == u'.') {
      if (decimals >= 0) return false;
      decimals = 0;
      continue;
    }
    if (!IsDigit(c)) return false;
    if (decimals >= 0 && ++decimals > 2) return false;
    value = value > kLastSafe ? kSaturated : value * 10 + static_cast<uint64_t>(c - u'0');
  }
  // Scales up for missing decimals: "1.5" arrives as 15 and is multiplied once to 150, "12" twice
  // to 1200.
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) value = value > kLastSafe ? kSaturated : value * 10;
  *hundredths = value;
  return true;
}

uint32_t CThrowBonusInput::ParseCount(std::u16string_view text) {
  uint64_t value = 0;
  for (char16_t c : text) {
    if (!IsDigit(c)) break;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    // Leaving here keeps the value at 1000 or less before the next digit, so a long number cannot
    // overflow.
    if (value > kMaxCount) return kCountAboveMax;
  }
  return static_cast<uint32_t>(value);
}

void CThrowBonusInput::SetAmountText(std::u16string_view rewritten) {
  uint64_t amount = 0;
  m_amountValid = ParseAmount(rewritten, &amount);
  m_amount = m_amountValid ? amount : 0;
  for (const auto& [minCoin, minCount] : m_minimums) {
    // An equal amount is not above: with pairs (1000, 5) and (5000, 10), an amount of 1000 takes
    // 10.
    if (minCoin > m_amount) {
      m_minimumCount = minCount;
      break;
    }
  }
}

CThrowBonusInput::Check CThrowBonusInput::Verify(uint32_t balance) const {
  if (m_count == 0) return Check::kNoCount;
  if (AmountTooLarge()) return Check::kAboveMaximum;
  // The count is known not to be 0 here, so the division is defined. It gives 0 when there are
  // fewer hundredths than shares, as in 5 / 10.
  if (!m_amountValid || m_amount / m_count == 0) return Check::kShareTooSmall;
  if (m_amount > balance) return Check::kBalanceTooLow;
  if (m_count < m_minimumCount) return Check::kBelowMinimum;
  return Check::kOk;
}

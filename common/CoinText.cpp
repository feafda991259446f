/*
 * Prints a sum of hundredths with two decimals, then cuts the zeros that add nothing.
 */
#include "common/CoinText.h"

namespace {

CString CoinText(double coins, bool wan) {
  CString text;
  text.Format(u"%.2f", coins);
  text.Replace(u".00", u"");
  // Without the test for a point, "10" would lose its zero; "12.50" becomes "12.5".
  if (text.Find(u'.') >= 0 && text.Right(1) == u"0") text = text.Left(text.GetLength() - 1);
  if (wan) text += u"万";
  return text;
}

}  // namespace

CString FormatCoinText(uint32_t hundredths) { return CoinText(hundredths / 100.0, false); }

void FormatCoinText(uint32_t hundredths, CString& text) { text = FormatCoinText(hundredths); }

CString FormatCoinTextWan(uint32_t hundredths) {
  const double coins = hundredths / 100.0;
  return coins >= 10000 ? CoinText(coins / 10000, true) : CoinText(coins, false);
}

/*
 * Turns the server's numbers into the Chinese texts of the windows. Amounts come in hundredths;
 * HundredthsText splits them with integer arithmetic, and PendingRowText builds on it. Item and
 * verdict texts stay empty when there is nothing to tell.
 */
#include "orvanta/gifts/redpackets/RedPacketTexts.h"

CString GetRedPacketGiftName(uint32_t giftId) {
  switch (giftId) {
    case 24: return u"个水晶";
    case 70: return u"个雪糕";
    default: return u"个神秘礼物";
  }
}

CString HundredthsText(uint64_t hundredths) {
  CString text;
  const unsigned long long whole = hundredths / 100;
  // 1205 splits into 12 and 5, and the padding to two digits makes it 12.05 rather than 12.5.
  if (hundredths % 100 == 0)
    text.Format(u"%llu", whole);
  else
    text.Format(u"%llu.%02u", whole, static_cast<uint32_t>(hundredths % 100));
  return text;
}

CString PendingRowText(uint32_t seconds, uint64_t amount) {
  CString text;
  // The temporary text lives until the call ends, so its pointer is valid while Format reads it.
  text.Format(u"       恭喜您！将在%u秒后获得 %sPemba币", seconds, HundredthsText(amount).GetString());
  return text;
}

CString WonItemsText(uint32_t packageNum, uint32_t packageId, uint32_t package2Num,
                     const CString& package2Name, uint32_t package2Id) {
  CString text;
  if (packageNum != 0 && packageId != 0)
    text.AppendFormat(u"%u %s ", packageNum, GetRedPacketGiftName(packageId).GetString());
  if (package2Num != 0 && package2Id != 0)
    text.AppendFormat(u"%u %s ", package2Num, package2Name.GetString());
  return text;
}

CString GiveResultText(uint32_t code, uint32_t limit) {
  CString text;
  switch (code) {
    case 2: text.Format(u"频道成员不足%u人,不能发红包！", limit); break;
    case 3: text.Format(u"红包个数不能超过%u个！", limit); break;
    case 4: text.Format(u"红包个数不能少于%u个！", limit); break;
    // Whole coins only: a limit of 20050 reads 200. Codes 6 and 7 divide by 100.0 to keep the
    // decimals, so a limit of 1 reads 0.01.
    case 5: text.Format(u"红包总Pemba币超过最大值%uPemba币！", limit / 100); break;
    case 6: text.Format(u"红包总Pemba币小于最小值%.2fPemba币！", limit / 100.0); break;
    case 7: text.Format(u"红包平均每个Pemba币不足%.2fPemba币！", limit / 100.0); break;
    case 8: text = u"加密频道无法发送红包！"; break;
    case 9: text.Format(u"当日红包超过%uPemba币上限", limit / 100); break;
    case 10: text.Format(u"红包发的过于频繁，%u秒后再发", limit); break;
    case 11: text = u"不是Vantor成员不能发红包！"; break;
    case 12: text = u"未知错误！"; break;
    default: break;
  }
  return text;
}

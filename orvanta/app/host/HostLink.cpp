/*
 * Carries records between this program and the host's window. Outgoing records are built field by
 * field and end in SendToHost, which waits for the host and quits the program when its window is
 * gone. Incoming ones pass from OnHostRecord to a dispatcher that checks the least length of a
 * known kind before its fields are used, then hands them to the room, the own user's data, the
 * window manager or the word filter. Forwarded packets go on to RouteHostPacket, whose routes must
 * agree with the list in SendHostSubscriptions.
 */
#include "orvanta/app/host/HostLink.h"

#include <malloc.h>

#include <vector>

#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/app/text/SensitiveWordFilter.h"
#include "platform/win/win32.h"

namespace {

HWND HostWindow() {
  return ProgramHostWindow();
}

// Window handles the host names are taken only when the window is the host's own.
bool BelongsToHost(HWND hwnd) {
  // An unknown host process counts as no match, and so does a window that no longer exists, for
  // which the process lookup returns 0.
  const CProgramContext* context = CProgramContext::GetInstance();
  const DWORD hostProcess = context ? context->HostProcessId() : 0;
  DWORD windowProcess = 0;
  if (!hostProcess || !GetWindowThreadProcessId(hwnd, &windowProcess)) return false;
  return hostProcess != 0 && hostProcess == windowProcess;
}

void DropShort(uint16_t kind, uint32_t size) {
  WriteLog("[OnHostRecord] 主程序记录类型%u长度%u不足，已丢弃\n", kind, size);
}

// The host names a file; only its name is joined to our folder.
std::string FileNameOnly(const std::string& name) {
  // Searching wide text keeps a byte inside a multi-byte character from passing for a slash. With
  // no slash both searches give -1, so Mid(0) keeps the whole name; "a/b\c.zip" gives "c.zip".
  CString wide = AnsiToWide(name);
  int slash = std::max(wide.ReverseFind(u'\\'), wide.ReverseFind(u'/'));
  CString leaf = wide.Mid(slash + 1);
  if (leaf == u".." || leaf == u".") leaf.Empty();
  return WideToAnsi(leaf);
}

// The last field starts at 126 and takes 4 bytes, hence the 130 the dispatcher asks for. The coin
// is stored before the balance calls so that they can see the new amount, and only when the record
// names the own user.
void OnOwnUserRecord(const HostRecordReader& r) {
  CMainCharacter* me = CMainCharacter::GetInstance();
  const uint32_t userId = r.U32(2);
  const uint32_t coin = r.U32(10);
  if (me && userId == me->m_dwUserId && me->m_dwCoin != coin) me->m_dwCoin = coin;
  if (LiveRoomWindow()) {
    IRoomServices& room = RoomServices();
    room.UpdatePresentBalance();
    room.SetOwnNickName(AnsiToWide(r.Text(91, 124)));
    CString file = AnsiToWide(FileNameOnly(r.Text(26, 91)));
    // The record may name an archive while the room is given a picture: "7.zip" becomes "7.bmp".
    file.Replace(u".zip", u".bmp");
    const CString path = GetUserHeadDir(me ? me->m_dwUserId : 0) + file;
    room.SetOwnHeadImage(r.U32(18), r.U32(22), path);
  }
  RoomServices().UpdateThrowBonusBalance();
  if (me) {
    me->m_wMemberLevel = r.U16(124);
    me->m_dwHostValue = r.U32(126);
  }
}

// The path runs from offset 14 to the record's end and may be empty. A performer's picture goes to
// both room calls, anyone else's only to the second.
void OnHeadImageRecord(const HostRecordReader& r) {
  if (!LiveRoomWindow()) return;
  const uint32_t userId = r.U32(2), custom = r.U32(6), number = r.U32(10);
  const std::string path = r.Text(14);
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (channel && channel->PerformerId() == userId) RoomServices().SetSingerHeadImage(custom, number, path);
  RoomServices().OnUserHeadImage(userId, custom, number, AnsiToWide(path));
}

void OnCodeRecord(uint32_t code, uint32_t value) {
  switch (code) {
    case kCodeServerTime: SetServerTimeFromHost(value); break;
    case kCodeLeaving:
      // Set before the quit is posted, so later code can tell a quit the host asked for from the
      // one SendToHost posts, which leaves the flag alone.
      if (CProgramContext* context = CProgramContext::GetInstance()) context->m_bHostAskedQuit = true;
      PostQuitMessage(0);
      break;
    case kCodeFansTaskAnimation:
      if (LiveRoomWindow()) RoomServices().ShowFansTaskAnimation(value != 0);
      break;
    default: break;
  }
}

}  // namespace

bool SendToHost(const void* record, int length) {
  HWND host = HostWindow();
  // Tested before the arguments, so even an empty record ends the program once the host is gone.
  if (!host || !IsWindow(host)) {
    WriteLog("检测到Pemba主进程不存在，退出Orvanta\n");
    PostQuitMessage(0);
    return false;
  }
  if (!record || length <= 0) return false;
  // COPYDATASTRUCT takes a non-const pointer, so the bytes are copied. The copy has to live until
  // the send returns, because the receiver reads it during the call.
  std::vector<uint8_t> buffer(static_cast<const uint8_t*>(record),
                              static_cast<const uint8_t*>(record) + length);
  COPYDATASTRUCT cds{kHostLinkDataTag, static_cast<DWORD>(length), buffer.data()};
  DWORD_PTR result = 0;
  // While this waits, the thread can still handle messages sent to it, so a host record may arrive
  // before the send returns. The host's own answer in `result` isn't used.
  if (!SendMessageTimeoutW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                           kHostSendTimeoutMs, &result)) {
    WriteLog("[SendToHost] 主程序%u毫秒内没有响应，记录类型%u\n", kHostSendTimeoutMs,
             length >= 2 ? static_cast<unsigned>(buffer[0] | (buffer[1] << 8)) : 0u);
    return false;
  }
  return true;
}

void SendHostCode(uint32_t code, uint32_t value) {
  HostRecordWriter w(kHostCode);
  w.U32(code).U32(value);
  SendToHost(w.data(), w.size());
}

void SendHostSubscriptions() {
  // The first two bytes are the command and parameter RouteHostPacket compares; in the 24 41 rows
  // the next two are its sub-kind and sub-code, 0x4A being 74. A new route needs a row here, and
  // the count written below must match the rows.
  static const uint8_t kSubscriptions[5][5] = {
      {0x03, 0xBB, 0x00, 0x00, 0x01}, {0x21, 0x88, 0x00, 0x00, 0x01}, {0x24, 0x41, 0x4A, 0x02, 0x01},
      {0x24, 0x41, 0x4A, 0x04, 0x01}, {0x24, 0x41, 0xFF, 0x05, 0x01},
  };
  HostRecordWriter w(kHostSubscribe);
  w.U32(5);
  for (const auto& entry : kSubscriptions) w.Raw(entry, sizeof entry);
  SendToHost(w.data(), w.size());
}

void SendHostPacket(const void* packet, uint32_t length) {
  // Same layout as an incoming forwarded packet: the length at offset 6 and the packet itself from
  // offset 10.
  HostRecordWriter w(kHostPacketOut);
  w.U32(0).U32(length).Raw(packet, length);
  SendToHost(w.data(), w.size());
}

// The order matters: the host first learns the window handles, then which packets to forward, and
// only then gets the query whose answer is one of those packets. A missing window is sent as 0.
void RegisterWithHost() {
  CWnd* frame = AfxGetMainWnd();
  CWnd* room = LiveRoomWindow();
  HostRecordWriter registration(kHostRegister);
  registration.U32(frame ? HandleToU32(frame->m_hWnd) : 0).U32(room ? HandleToU32(room->m_hWnd) : 0);
  SendToHost(registration.data(), registration.size());

  SendHostSubscriptions();

  // Ask for the activity switches of the own user (answered by 03 BB).
  const CMainCharacter* me = CMainCharacter::GetInstance();
  // The query is 6 header bytes, a 64-byte zero-filled key and the user id, 74 bytes in all.
  // Copying at most 63 characters keeps the key terminated.
  std::vector<uint8_t> query{0x03, 0xBA, 0, 0, 0, 0};
  char key[64] = {0};
  strncpy(key, "actionType_keyvalue", sizeof key - 1);
  query.insert(query.end(), key, key + sizeof key);
  const uint32_t userId = me ? me->m_dwUserId : 0;
  query.insert(query.end(), reinterpret_cast<const uint8_t*>(&userId),
               reinterpret_cast<const uint8_t*>(&userId) + 4);
  SendHostPacket(query.data(), static_cast<uint32_t>(query.size()));
}

void SendHostUserClicked(uint32_t userId) {
  if (userId == 0) return;
  SendHostCode(kCodeUserClicked, userId);
}

void SendHostGuardState(std::string userNickName, std::string performerNickName) {
  // Each name field holds at most 32 bytes of text and a zero, so the record is 2 + 33 + 33 = 68
  // bytes whatever the names are.
  HostRecordWriter w(kHostGuardState);
  w.Text(userNickName, 33).Text(performerNickName, 33);
  SendToHost(w.data(), w.size());
}

void SendHostText(uint32_t subCode, const char* text, int length) {
  if (length < 0) length = 0;
  HostRecordWriter w(kHostText);
  // The count includes the closing zero: "hi" with length 2 is sent as 3, followed by its two
  // letters and the zero.
  w.U32(subCode).U32(static_cast<uint32_t>(length) + 1);
  if (text && length) w.Raw(text, static_cast<size_t>(length));
  w.U8(0);
  SendToHost(w.data(), w.size());
}

void SendHostGiftBroadcast(uint32_t presenterId, uint32_t performerId, uint64_t channelId,
                           std::string presenterName, std::string performerName) {
  HostRecordWriter w(kHostGiftBroadcast);
  w.U32(presenterId).U32(performerId).U64(channelId).Text(presenterName, 33).Text(performerName, 33);
  SendToHost(w.data(), w.size());
}

namespace {

// Reads the kind from the first two bytes and dispatches on it; an unknown kind is ignored without
// a log line. The lengths asked for below include those two bytes, so two u32 fields need 10.
void HandleHostRecord(const uint8_t* data, uint32_t size) {
  HostRecordReader r(data, size);
  if (size < 2) {
    WriteLog("[OnHostRecord] 主程序记录长度%u不足，已丢弃\n", size);
    return;
  }
  const uint16_t kind = r.U16(0);
  // The least length of each kind that carries fields; shorter records are dropped.
  auto need = [&](uint32_t bytes) {
    if (r.Has(0, bytes)) return true;
    DropShort(kind, size);
    return false;
  };
  switch (kind) {
    case kHostCode:
      if (need(10)) OnCodeRecord(r.U32(2), r.U32(6));
      break;
    case kHostOwnUser:
      if (need(130)) OnOwnUserRecord(r);
      break;
    case kHostHeadImage:
      if (need(14)) OnHeadImageRecord(r);
      break;
    case kHostPacketIn:
      if (need(10)) RouteHostPacket(data, size);
      break;
    case kHostCommonActivityWindow:
      if (need(6) && LiveRoomWindow()) {
        HWND window = U32ToHandle(r.U32(2));
        // The handle comes from outside this process, so the room gets it only when it belongs to
        // a live window of the host.
        if (BelongsToHost(window)) {
          RoomServices().ShowCommonActivity(window);
        } else {
          WriteLog("[OnHostRecord] 窗口%u不属于主程序，已忽略\n", r.U32(2));
        }
      }
      break;
    case kHostPackageCounts:
      if (need(6)) {
        const uint32_t n = r.U32(2);
        // Dividing avoids the overflow of n * 8, where 0x20000000 entries would wrap to 0 bytes. A
        // record of 30 bytes has room for (30 - 6) / 8 = 3 entries.
        if (n > (size - 6) / 8) {
          WriteLog("[OnHostRecord] 背包记录声明%u项但长度只有%u，已丢弃\n", n, size);
          break;
        }
        RoomServices().ApplyPackageCounts(data, size);
      }
      break;
    case kHostClientWindow:
      // Type 0 is refused because CloseClientWnd takes it to mean all windows.
      if (need(10) && r.U32(2) != 0) {
        HWND window = U32ToHandle(r.U32(6));
        // Only a live window of another process is turned away. A null or dead handle goes
        // through, since that is how SetClientWnd is told to forget a type.
        if (window && IsWindow(window) && !BelongsToHost(window)) {
          WriteLog("[OnHostRecord] 窗口%u不属于主程序，已忽略\n", r.U32(6));
          break;
        }
        if (CPembaClientWndMgr* windows = CPembaClientWndMgr::GetInstance())
          windows->SetClientWnd(static_cast<int>(r.U32(2)), window);
      }
      break;
    case kHostWords:
      if (!need(10)) break;
      if (CSensitiveWordFilter* filter = GetSensitiveWordFilter()) filter->AddHostWords(data, size);
      break;
    case kHostUserMenu:
      if (need(10) && LiveRoomWindow()) RoomServices().UpdateUserMenu(r.U32(2), r.U32(6));
      break;
    default: break;
  }
}

// From this size on, what a record's handling freed goes back to the system: the allocator would
// keep it (and raise its own thresholds after the first large block), so a few large records would
// leave the process many times their size larger.
constexpr uint32_t kLargeRecord = 1u << 20;

}  // namespace

void OnHostRecord(const uint8_t* data, uint32_t size) {
  HandleHostRecord(data, size);
}

void ReleaseHostRecordMemory(uint32_t size) {
  // Smaller records skip the trim, which has to go through the heap; the limit is 1048576 bytes.
  if (size >= kLargeRecord) malloc_trim(0);
}

void RouteHostPacket(const uint8_t* record, uint32_t size) {
  HostRecordReader r(record, size);
  if (!LiveRoomWindow()) return;
  const uint32_t length = r.U32(6);
  if (length == 0) return;
  // The length is the sender's claim: a record of 30 bytes can carry a packet of 20 but not 21.
  // Every route below relies on this check.
  if (!r.Has(10, length)) {
    WriteLog("[RouteHostPacket] 转发包长度%u超出记录长度%u，已丢弃\n", length, size);
    return;
  }
  // Handlers get the packet without the record's header, so their offsets count from its command
  // byte.
  const uint8_t* packet = r.At(10);
  HostRecordReader p(packet, length);
  const uint8_t command = p.U8(0), parameter = p.U8(1);
  IRoomServices& room = RoomServices();
  if (command == 0x03 && parameter == 0xBB) {
    if (CActivitySwitch* switches = CActivitySwitch::GetInstance()) switches->OnKeyValue(packet, length);
  } else if (command == 0x21 && parameter == 0x88) {
    room.UpdateSceneItemsFromHost(packet, length);
  } else if (command == 0x24 && parameter == 0x41 && p.Has(6, 8)) {
    // These fields end at byte 14, which the Has(6, 8) test has assured; a shorter packet takes no
    // route.
    const uint32_t subKind = p.U32(6), subCode = p.U32(10);
    if (subKind == 74 && subCode == 2)
      room.OnHairyCrabRankList(packet, length);
    else if (subKind == 74 && subCode == 4)
      room.OnHairyCrabCouponList(packet, length);
    else if (subKind == 255 && subCode == 5)
      room.SetSceneItemTimeWindows(packet, length);
  }
}

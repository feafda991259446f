// The host packets Game exchanges with the host window through WM_COPYDATA (dwData 300 in, 400
// out): one place for every packet's codes, length and field offsets. Received packets are checked
// against their fixed length before any field is read; senders get the bytes of a whole packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostpkt {

inline constexpr uint32_t kFromHost = 300;
inline constexpr uint32_t kToHost = 400;

inline constexpr uint8_t kClientCommand = 0x00;
inline constexpr uint8_t kGameCommand = '$';

// Client packets (command 0).
inline constexpr uint8_t kHello = 0x01;
inline constexpr uint8_t kPopOnce = 0x02;
inline constexpr uint8_t kIgnoredNotice = 0x03;
inline constexpr uint8_t kBetRestore = 0x04;
inline constexpr uint8_t kUserInfo = 0x05;
inline constexpr uint8_t kRecharge = 0x06;
inline constexpr uint8_t kTicketCount = 0x07;

// Game packets (command '$'): a request's code is one below the answer's.
inline constexpr uint8_t kRequestJoin = ')';
inline constexpr uint8_t kGameState = '*';
inline constexpr uint8_t kRequestCountdown = '+';
inline constexpr uint8_t kCountdown = ',';
inline constexpr uint8_t kRequestCarStats = '-';
inline constexpr uint8_t kCarStats = '.';
inline constexpr uint8_t kBetResult = '0';
inline constexpr uint8_t kRaceTrack = '1';
inline constexpr uint8_t kOwnRaceResult = '2';
inline constexpr uint8_t kRankList = '3';
inline constexpr uint8_t kRequestRankList = '4';
inline constexpr uint8_t kRequestState = '5';
inline constexpr uint8_t kBetRequest = 'C';
inline constexpr uint8_t kBetResultStake = 'D';
inline constexpr uint8_t kRequestColdCar = 'c';
inline constexpr uint8_t kColdCar = 'd';
inline constexpr uint8_t kBetEcho = 0xAF;

// The value some requests carry in the u32 at offset 14.
inline constexpr uint32_t kMarker = 165;

inline constexpr size_t kGameHeaderLength = 18;
inline constexpr size_t kRankEntryLength = 49;
inline constexpr size_t kRankNameLength = 33;
inline constexpr int kCars = 6;
inline constexpr int kCheckpoints = 10;

// The length a received packet must have at least before its fields are read: its fixed length,
// or the header of a rank list. 0 for a packet that is not handled.
size_t RequiredLength(uint8_t command, uint8_t parameter);

struct PopOncePacket {
  uint32_t claim;  // non-zero: take the "PopOnce" name
};
struct BetRestorePacket {
  uint32_t raceState;
  uint16_t car;
  uint32_t stake;  // hundredths
};
struct UserInfoPacket {
  uint32_t value;
  uint32_t userId;
};
struct TicketCountPacket {
  uint16_t kind;  // 1 race coupons, 2 race tickets
  uint16_t one;
  uint32_t count;
};
struct GameStatePacket {
  uint16_t raceState;
  uint32_t seconds;
};
struct CountdownPacket {
  uint32_t choosing;
  uint32_t idle;
};
struct CarStatsPacket {
  std::array<uint32_t, kCars> chosen{};
  std::array<uint32_t, kCars> winsToday{};
};
struct BetResultPacket {
  uint8_t code;
  bool withStake;  // 'D'
  uint32_t stake;  // 'D' only, hundredths
};
struct RaceTrackPacket {
  std::array<std::array<uint32_t, kCheckpoints>, kCars> x{};  // left edge per car and checkpoint
};
struct OwnRaceResultPacket {
  uint32_t winnings;  // hundredths
  uint8_t place;
};
struct RankEntryBytes {
  uint32_t userId;
  uint32_t amount;
  uint32_t count;
  std::string name;  // code page 936, cut on a whole character
};
struct RankListPacket {
  uint8_t kind;
  uint32_t declared;                    // the count the packet claims
  std::vector<RankEntryBytes> entries;  // the whole entries present, at most `declared`
};
struct ColdCarPacket {
  uint16_t car;
};
struct BetEchoPacket {
  uint16_t car;
  uint32_t stake;  // hundredths
};

// Readers: the fields of a packet of the right code whose length was checked; nullopt when the
// packet is shorter than its fields.
std::optional<PopOncePacket> ReadPopOnce(const uint8_t* p, size_t n);
std::optional<BetRestorePacket> ReadBetRestore(const uint8_t* p, size_t n);
std::optional<UserInfoPacket> ReadUserInfo(const uint8_t* p, size_t n);
std::optional<TicketCountPacket> ReadTicketCount(const uint8_t* p, size_t n);
std::optional<GameStatePacket> ReadGameState(const uint8_t* p, size_t n);
std::optional<CountdownPacket> ReadCountdown(const uint8_t* p, size_t n);
std::optional<CarStatsPacket> ReadCarStats(const uint8_t* p, size_t n);
std::optional<BetResultPacket> ReadBetResult(const uint8_t* p, size_t n);
std::optional<RaceTrackPacket> ReadRaceTrack(const uint8_t* p, size_t n);
std::optional<OwnRaceResultPacket> ReadOwnRaceResult(const uint8_t* p, size_t n);
std::optional<RankListPacket> ReadRankList(const uint8_t* p, size_t n);
std::optional<ColdCarPacket> ReadColdCar(const uint8_t* p, size_t n);
std::optional<BetEchoPacket> ReadBetEcho(const uint8_t* p, size_t n);

// Writers: whole packets as sent.
std::vector<uint8_t> MakeHostHello(uint32_t window);
std::vector<uint8_t> MakeHostRecharge();
std::vector<uint8_t> MakeGameRequest(uint8_t parameter, uint32_t marker);
std::vector<uint8_t> MakeRankListRequest(uint8_t kind);
std::vector<uint8_t> MakeStateRequest(uint8_t reason);
std::vector<uint8_t> MakeBetRequest(uint16_t car, uint32_t stake, uint8_t flags);

// Server-side packets, as the host stand-in and the tests build them.
std::vector<uint8_t> MakeGamePacket(uint8_t parameter, size_t length);
std::vector<uint8_t> MakeClientPacket(uint8_t parameter, size_t length);
void PutU8(std::vector<uint8_t>& p, size_t at, uint8_t v);
void PutU16(std::vector<uint8_t>& p, size_t at, uint16_t v);
void PutU32(std::vector<uint8_t>& p, size_t at, uint32_t v);
uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);

// A NUL-terminated name of at most `size` bytes in code page 936; a double-byte character cut by
// the end is dropped whole.
std::string CutAnsiName(const uint8_t* p, size_t size);

}  // namespace hostpkt

// The link to the host client: records out with SendToHost, records in through OnHostRecord.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

inline constexpr uint32_t kHostSendTimeoutMs = 5000;

// Record kinds and the codes of kind 1 the program sends or reads.
enum HostRecordKind : uint16_t {
  kHostCode = 1,
  kHostRegister = 2,
  kHostOwnUser = 3,
  kHostAskHeadImage = 4,
  kHostHeadImage = 5,
  kHostSubscribe = 6,
  kHostPacketOut = 7,
  kHostPacketIn = 8,
  kHostReport = 9,
  kHostCommonActivity = 10,
  kHostCommonActivityWindow = 11,
  kHostGuardState = 12,
  kHostPackageCounts = 13,
  kHostText = 14,
  kHostClientWindow = 15,
  kHostGiftBroadcast = 16,
  kHostBonusRows = 17,
  kHostWishProgress = 18,
  kHostWords = 19,
  kHostUserMenu = 20,
  kHostSunshine = 21,
};

enum HostCode : uint32_t {
  kCodePerformer = 1,
  kCodeServerTime = 3,
  kCodeUserClicked = 4,
  kCodeLeaving = 5,
  kCodeFansTaskAnimation = 19,
};

// The one way a record leaves the program. Quits the program when the host window is gone; false
// also when the host did not answer in time.
bool SendToHost(const void* record, int length);

void RegisterWithHost();
void SendHostSubscriptions();
void SendHostCode(uint32_t code, uint32_t value);
void SendHostUserClicked(uint32_t userId);
void SendHostGuardState(std::string userNickName, std::string performerNickName);
void SendHostText(uint32_t subCode, const char* text, int length);
void SendHostGiftBroadcast(uint32_t presenterId, uint32_t performerId, uint64_t channelId, std::string presenterName,
                           std::string performerName);
// A host-protocol packet (command, parameter, u32, fields) for the host to send to its server.
void SendHostPacket(const void* packet, uint32_t length);

// A host record (dwData 700) received by the main frame, on the UI thread.
void OnHostRecord(const uint8_t* data, uint32_t size);
// Once the last copy of a record of `size` bytes is freed: a large one's pages go back to the system.
void ReleaseHostRecordMemory(uint32_t size);
// A kind-8 record: routes the forwarded packet by command, parameter, sub-kind and sub-code.
void RouteHostPacket(const uint8_t* record, uint32_t size);

#include "orvanta/Net/ClientNetService.h"

bool CClientNetService::Send(const void*, uint32_t) { return false; }
void DrainReceiveQueue() {}
bool InitWinsock() { return true; }
void CleanupWinsock() {}

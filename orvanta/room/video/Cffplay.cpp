#include "orvanta/room/video/Cffplay.h"

int Cffplay::StartPlay(int /*roomId*/) {
  return 0;
}

void Cffplay::StartPlayThread() {}

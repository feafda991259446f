/*
 * Creates each of the process's two rings on its first call.
 */
#include "orvanta/room/video/SlotRing.h"

VideoFrameRingType& VideoFrameRing() {
  static VideoFrameRingType ring;
  return ring;
}

AudioPcmRingType& AudioPcmRing() {
  static AudioPcmRingType ring;
  return ring;
}

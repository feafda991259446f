// Host records as a hostile host could send them: the first byte chooses the way in (the record
// router, or the forwarded-packet router it hands kind 5 to), the rest is the record. A room window
// and a recording room stand in for the room, so every route is reached.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/text/SensitiveWordFilter.h"
#include "testing/app_fixture.h"
#include "testing/recording_room.h"

namespace {

struct Shell {
  Shell() { SetRoomServices(&room); }
  orvanta_test::ShellSingletons singletons;
  CMainCharacter me;
  CVideoChannelInfo channel;
  CTimeCounter clock;
  // Made anew for every record: the host's words are only ever added, and would pile up over a run.
  std::optional<CSensitiveWordFilter> filter;
  orvanta_test::RecordingRoom room;
  orvanta_test::RoomWindow window;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Shell* shell = new Shell;  // lives for the whole run
  if (size < 1) return 0;
  shell->filter.reset();
  shell->filter.emplace("/tmp/orvanta_fuzz_words_" + std::to_string(getpid()) + ".txt", false);
  const uint32_t length = static_cast<uint32_t>(size - 1);
  if (data[0] & 1)
    RouteHostPacket(data + 1, length);
  else
    OnHostRecord(data + 1, length);
  shell->room.calls.clear();
  orvanta_test::DrainMessages();
  return 0;
}

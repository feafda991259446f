// The live room with the red-packet routes against an in-process channel-sim: messages go through
// the dispatcher as the server's would, requests are read back from what channel-sim received, the
// software timers are driven by hand, and the host records are kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/Net/NetDispatch.h"
#include "platform/win/clock.h"
#include "sim/channel/ChannelSim.h"
#include "testing/room_fixture.h"

namespace orvanta_test {

class RedPacketFixture : public RoomFixture {
 protected:
  using Bytes = std::vector<uint8_t>;

  void SetUp() override {
    RoomFixture::SetUp();
    if (HasFatalFailure()) return;
    server_.SetEventSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back(line);
    });
    ASSERT_TRUE(server_.Start());
    server_.SetEnterResult(KChannelMsg::JC_ALLOW, 0);
    const std::string port = std::to_string(server_.Port());
    net_.SetServerList("127.0.0.1", port.c_str());
    net_.ConnectNextServer();
    // The enter answer makes the room send its visible state and catalogue request.
    ASSERT_TRUE(WaitFor([&] { return server_.MessageIds().size() >= 2; }));
    host_.records.clear();
  }
  void TearDown() override {
    net_.Disconnect();
    server_.Stop();  // its thread writes into lines_ until then
    RoomFixture::TearDown();
  }

  // Serves the queues until `done` or five seconds pass.
  bool WaitFor(const std::function<bool()>& done) {
    const bool came = ServeUntil(done, std::chrono::seconds(5));
    DrainMessages();
    return came;
  }

  // The server's message, through the dispatcher.
  void Deliver(const google::protobuf::MessageLite& message) {
    const std::string payload = message.SerializeAsString();
    DispatchNetMessage(payload.data(), static_cast<int>(payload.size()));
    DrainMessages();
  }

  // Software time passes. A timer fires once its interval is exceeded, so a one-second timer
  // needs a little more than a second.
  void Tick(uint32_t ms) {
    platform::ScopedClockHoldForTesting hold;  // only the stepped time counts, however loaded the machine
    for (uint32_t done = 0; done < ms; done += 100) {
      platform::AdvanceClockForTesting(100);
      shell_.timers.OnTick();
      DrainMessages();
    }
  }

  // The payloads of id `id` channel-sim received so far.
  std::vector<std::string> Received(uint32_t id) {
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(mu_);
    const std::string head = "message " + std::to_string(id) + " ";
    for (const std::string& line : lines_) {
      if (line.rfind(head, 0) != 0) continue;
      const std::string hex = line.substr(head.size());
      std::string bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      out.push_back(bytes);
    }
    return out;
  }
  // Waits for the `n`th request of id `id` and parses it.
  template <class Message>
  Message Request(uint32_t id, size_t n = 1) {
    Message m;
    EXPECT_TRUE(WaitFor([&] { return Received(id).size() >= n; })) << "request " << id;
    const auto all = Received(id);
    if (all.size() >= n) {
      EXPECT_TRUE(m.ParseFromString(all[n - 1]));
    }
    return m;
  }
  // The ids of every request after the room's own, in order.
  std::vector<uint32_t> RequestIds() {
    std::vector<uint32_t> ids = server_.MessageIds();
    ids.erase(ids.begin(), ids.begin() + std::min<size_t>(2, ids.size()));
    return ids;
  }

  // Host records of one kind.
  std::vector<Bytes> HostRecords(uint16_t kind) const {
    std::vector<Bytes> out;
    for (const Bytes& r : host_.records)
      if (r.size() >= 2 && (r[0] | (r[1] << 8)) == kind) out.push_back(r);
    return out;
  }
  static Bytes Record(uint16_t kind, std::vector<uint32_t> words) {
    Bytes b{static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8)};
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
  }

  std::mutex mu_;
  std::vector<std::string> lines_;
  sim::ChannelSim server_;  // after what its event sink fills: it goes first
};

}  // namespace orvanta_test

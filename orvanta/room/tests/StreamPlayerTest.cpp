// The stream player on real FFmpeg streams: live RTMP served by ffmpeg on loopback, and small files
// written at test time for the stream layouts a performer may send.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/room/video/Cffplay.h"
#include "orvanta/room/video/PictureScaler.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/win/clock.h"
#include "testing/app_fixture.h"
#include "testing/eventually.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// posix_spawnp takes the child's environment as an argument. Process hands on this program's own,
// so ffmpeg runs with the same settings as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The port in addr stays 0, so bind lets the kernel choose one and getsockname reads it back. The
// socket is closed before returning, which leaves the number free for ffmpeg to listen on, or for
// a test that wants a port where a connection is refused. Nothing reserves it after that.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Whether something listens on the loopback port, read from the kernel's table: a probing
// connection would use up ffmpeg's one client.
bool IsListening(int port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  char want[16];
  // The kernel's table writes ports as four upper-case hex digits after the address, so 1935 is
  // looked for as ":078F".
  snprintf(want, sizeof want, ":%04X", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A is a listening socket; a connection on the same port carries another state and does
    // not count. Only the port is compared, not the address. The table's heading line fails the
    // state test.
    if (local.size() > 5 && local.substr(local.size() - 5) == want && state == "0A") return true;
  }
  return false;
}

// Owns one child process. pid_ is positive while there is a child still to be reaped and -1
// otherwise, and the destructor kills whatever is left, so a test that stops early leaves no
// ffmpeg running.
class Process {
 public:
  explicit Process(const std::vector<std::string>& args) {
    // The pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 of the child go to /dev/null, so what ffmpeg prints does not mix with
    // the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() { Kill(); }
  void Kill() {
    // Besides making a second call harmless, this keeps 0 and -1 away from kill(), which would
    // take them as a process group or as every process it may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // SIGKILL alone leaves a zombie until the parent collects it.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Blocks until the child ends and returns its exit status, or -1 if a signal ended it. Clearing
  // pid_ keeps the destructor from signalling a number the system may have given to another
  // process since.
  int Wait() {
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// A live stream for one client, the way the media server's stand-in serves it.
class LiveStream {
 public:
  // ffmpeg is the RTMP server here: "-listen 1" makes it wait for a client at url_. "-re" sends at
  // the pace of real time, and "-g 25" at 25 pictures a second puts a key frame into every second,
  // so a client soon has something to decode.
  explicit LiveStream(const std::string& size = "320x240")
      : port_(FreePort()),
        url_("rtmp://127.0.0.1:" + std::to_string(port_) + "/mobile/1001"),
        ffmpeg_({"ffmpeg",
                 "-nostdin",
                 "-re",
                 "-f",
                 "lavfi",
                 "-i",
                 "testsrc2=size=" + size + ":rate=25",
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=440:sample_rate=44100",
                 "-c:v",
                 "libx264",
                 "-preset",
                 "ultrafast",
                 "-tune",
                 "zerolatency",
                 "-g",
                 "25",
                 "-c:a",
                 "aac",
                 "-ac",
                 "2",
                 "-f",
                 "flv",
                 "-listen",
                 "1",
                 url_}) {
    // A player that connects before ffmpeg listens would be refused and end with
    // kPlayerOpenFailed. The result is not looked at; if ffmpeg never comes up, the test's own
    // wait for pictures fails.
    test_child::Eventually([&] { return IsListening(port_); }, 5s);
  }
  const std::string& url() const { return url_; }
  void Kill() { ffmpeg_.Kill(); }

 private:
  // The order of these three matters: members are initialised as declared, url_ is built from
  // port_, and ffmpeg_ is started with url_.
  int port_;
  std::string url_;
  Process ffmpeg_;
};

// Files written once per test program, each a layout the player must handle.
class MediaFiles {
 public:
  // The files are made on the first call and removed when the program exits, so a run that needs
  // none of them never starts ffmpeg for them.
  static const MediaFiles& Get() {
    static MediaFiles files;
    return files;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  // The process id in the directory name keeps test programs running at the same time out of each
  // other's files.
  MediaFiles() : dir_(fs::temp_directory_path() / ("stream-player-" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
    const std::string v = "testsrc2=size=320x240:rate=25:duration=1";
    const std::string a = "sine=frequency=440:sample_rate=44100:duration=1";
    Make({"-f", "lavfi", "-i", v, "-c:v", "libx264", "-preset", "ultrafast"}, "video_only.mp4");
    Make({"-f", "lavfi", "-i", a, "-c:a", "aac"}, "audio_only.m4a");
    // The two sound tracks differ in both rate and channels, 44100 Hz stereo and then 22050 Hz
    // mono, so the format the player reports tells which one it chose. The -map options fix their
    // order in the file.
    Make({"-f",      "lavfi",     "-i",      v,
          "-f",      "lavfi",     "-i",      a,
          "-f",      "lavfi",     "-i",      "sine=frequency=880:sample_rate=22050:duration=1",
          "-map",    "0",         "-map",    "1",
          "-map",    "2",         "-c:v",    "libx264",
          "-preset", "ultrafast", "-c:a",    "aac",
          "-ac:a:0", "2",         "-ac:a:1", "1"},
         "two_audio.mkv");
    Make({"-f", "lavfi", "-i", "testsrc2=size=854x480:rate=25:duration=1", "-f", "lavfi", "-i", a, "-c:v",
          "libx264", "-preset", "ultrafast", "-c:a", "aac"},
         "wide.mp4");
    Make({"-f", "lavfi", "-i", v, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
          "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-ac", "1"},
         "mono48k.mp4");
    Make({"-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
          "libmp3lame"},
         "mp3.mkv");
    // Two seconds of the size and rate performers send, with motion in every picture.
    Make({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=2", "-f", "lavfi", "-i", a, "-c:v",
          "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"},
         "hd.mp4");
    // A transport stream whose picture grows half-way: two segments joined byte for byte.
    Make({"-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
          "aac", "-f", "mpegts"},
         "small.ts");
    Make({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=1", "-f", "lavfi", "-i", a, "-c:v",
          "libx264", "-preset", "ultrafast", "-c:a", "aac", "-f", "mpegts"},
         "large.ts");
    // A transport stream is a run of self-contained packets, so plain joining gives one playable
    // file, with 320x240 pictures first and 640x360 after them.
    std::ofstream joined(dir_ / "grow.ts", std::ios::binary);
    for (const char* part : {"small.ts", "large.ts"}) {
      std::ifstream in(dir_ / part, std::ios::binary);
      joined << in.rdbuf();
    }
  }
  ~MediaFiles() {
    std::error_code ec;
    // The error_code form is used because the throwing one could end the program from inside a
    // destructor.
    fs::remove_all(dir_, ec);
  }
  // Puts the common options in front and the output path last, where ffmpeg expects it. A failure
  // is recorded under the file's name but does not stop the remaining files from being made.
  void Make(std::vector<std::string> args, const std::string& name) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"});
    args.push_back(Path(name));
    EXPECT_EQ(Process(args).Wait(), 0) << name;
  }
  fs::path dir_;
};

// What one play thread delivered.
struct Recorder {
  // Guards the sets, the counters and badLength, which the play thread writes while the test
  // reads. exitCode and exits are atomic, so waits can poll them without it.
  std::mutex lock;
  std::set<std::pair<int, int>> sizes;
  std::set<std::pair<int, int>> formats;  // rate, channels
  int frames = 0;
  int blocks = 0;
  // Stays true once any buffer's length disagrees with the size or format reported beside it.
  bool badLength = false;
  std::atomic<int> exitCode{-1};
  std::atomic<int> exits{0};

  // The callbacks keep a pointer to this recorder, so it must live until the play thread has made
  // its last call.
  void Install(Cffplay& player) {
    player.SetCallbacks(
        [this](const uint8_t* bgr, int bytes, int w, int h) {
          std::lock_guard<std::mutex> g(lock);
          // Every byte is read, so a short buffer shows under the address sanitizer.
          volatile uint8_t sum = 0;
          // Steps of 97 bytes sample the whole buffer cheaply, and volatile keeps the reads from
          // being optimised away.
          for (int i = 0; i < bytes; i += 97) sum = static_cast<uint8_t>(sum + bgr[i]);
          // The steps seldom land on the last byte: in 230400 bytes they end at 230375. So it is
          // read on its own, which is where a buffer that is too short would show.
          sum = static_cast<uint8_t>(sum + bgr[bytes - 1]);
          // Three bytes a pixel and no padding at the row ends: 320x240 must come as 230400 bytes.
          if (bytes != w * h * 3) badLength = true;
          sizes.emplace(w, h);
          ++frames;
        },
        [this](const uint8_t*, int bytes, int rate, int channels, int samples) {
          std::lock_guard<std::mutex> g(lock);
          // samples counts per channel and each is 16 bits wide, so 1024 stereo samples make 4096
          // bytes.
          if (bytes != samples * channels * 2) badLength = true;
          formats.emplace(rate, channels);
          ++blocks;
        },
        [this](int code) {
          // The code is stored before the count goes up, so a test that has seen exits change
          // reads the code that belongs to it.
          exitCode = code;
          ++exits;
        });
  }
  // Takes the lock itself, so a caller must not already hold it; the mutex is not recursive.
  int Frames() {
    std::lock_guard<std::mutex> g(lock);
    return frames;
  }
};

// Tests work the player's retry timer by hand: they move the clock forward and then call
// shell.timers.OnTick(), which spares them the real three seconds.
class StreamPlayerTest : public ::testing::Test {
 protected:
  orvanta_test::ShellSingletons shell;
  CObserverManage observers;  // the retry timer's callbacks
};

// The address reply: anything but a usable address of a network scheme takes the fallback.
TEST_F(StreamPlayerTest, ReplyNamesTheAddressOrTheFallback) {
  const std::string fallback = "rtmp://media.example:1935/mobile/77";
  // A null url stands for the fallback. The rows show that a failed request is not believed even
  // with a good body, that code must be the number 0 and not the string "0", that the first list
  // entry is the one used, and that a file, a bare path or a concat: list is refused.
  const struct {
    bool ok;
    const char* text;
    const char* url;
  } cases[] = {
      {true, R"({"code":0,"error":"","data":{"serverList":["rtmp://a/live/77"]}})", "rtmp://a/live/77"},
      {true, R"({"code":0,"error":"","data":{"serverList":["http://a/x.flv","rtmp://b"]}})",
       "http://a/x.flv"},
      {false, R"({"code":0,"error":"","data":{"serverList":["rtmp://a/live/77"]}})", nullptr},
      {true, "<html>busy</html>", nullptr},
      {true, "", nullptr},
      {true, R"({"code":3,"error":"no","data":{"serverList":["rtmp://a/live/77"]}})", nullptr},
      {true, R"({"code":"0","error":"","data":{"serverList":["rtmp://a/live/77"]}})", nullptr},
      {true, R"({"code":0,"error":"","data":{"serverList":[]}})", nullptr},
      {true, R"({"code":0,"error":"","data":{"serverList":"rtmp://a"}})", nullptr},
      {true, R"({"code":0,"error":"","data":{"serverList":[7]}})", nullptr},
      {true, R"({"code":0,"error":"","data":[1]})", nullptr},
      {true, R"({"code":0,"error":"","data":{"serverList":["file:///etc/passwd"]}})", nullptr},
      {true, R"({"code":0,"error":"","data":{"serverList":["concat:rtmp://a|rtmp://b"]}})", nullptr},
      {true, R"({"code":0,"error":"","data":{"serverList":["/etc/passwd"]}})", nullptr},
  };
  for (const auto& c : cases) {
    // The fallback is put together from the host and the id passed here, 77 being its last part.
    EXPECT_EQ(Cffplay::StreamUrlFromReply(c.ok, c.text, "media.example:1935", 77), c.url ? c.url : fallback)
        << c.text;
  }
}

// A dropped push must not move the write index. If it did, the next picture to get in would land
// away from the slot the reader frees next, and the order would break.
TEST_F(StreamPlayerTest, RingDropsWhileTheSlotUnderTheWriterIsFull) {
  SlotRing<30> ring;
  uint8_t frame[12] = {1};
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(ring.Push(frame, sizeof frame, 2, 2));
  // The 31st onwards find slot 0 full and are dropped, the writer waiting on that slot.
  EXPECT_FALSE(ring.Push(frame, sizeof frame, 2, 2));
  EXPECT_FALSE(ring.Push(frame, sizeof frame, 2, 2));
  EXPECT_EQ(ring.writeIndex(), 0u);
  ASSERT_NE(ring.Front(), nullptr);
  // Taken before the slot is freed and filled again, to compare with its buffer afterwards.
  const uint8_t* buffer0 = ring.slot(0).data.data();
  ring.Pop();
  // A new first byte proves that the later push really wrote slot 0, not that the old contents are
  // still there.
  frame[0] = 9;
  EXPECT_TRUE(ring.Push(frame, sizeof frame, 2, 2));
  EXPECT_EQ(ring.slot(0).data[0], 9);
  EXPECT_EQ(ring.slot(0).data.data(), buffer0);  // same size: the buffer is kept
  // 48 bytes for 4x4 against the 12 the slot held for 2x2, so this push must replace the slot's
  // length and size as well as its data.
  uint8_t larger[48] = {};
  ring.Pop();  // slot 1
  EXPECT_TRUE(ring.Push(larger, sizeof larger, 4, 4));
  EXPECT_EQ(ring.slot(1).length, 48u);
  EXPECT_EQ(ring.slot(1).width, 4);
}

TEST_F(StreamPlayerTest, TheReaderTakesTheNewestPictureAndFreesTheOlder) {
  SlotRing<30> ring;
  EXPECT_EQ(ring.Newest(), nullptr);
  // Each one-byte picture carries its own number, so the byte read back says which push it came
  // from.
  for (uint8_t i = 0; i < 5; ++i) ring.Push(&i, 1, 1, 1);
  RingSlot* newest = ring.Newest();
  ASSERT_NE(newest, nullptr);
  // Newest has already let go of pictures 0 to 3, which is why the single Pop below leaves the
  // ring empty.
  EXPECT_EQ(newest->data[0], 4);
  ring.Pop();
  EXPECT_EQ(ring.Front(), nullptr);
  // Across the wrap: 28 more fill slots 5..29 and 0..2.
  for (uint8_t i = 0; i < 28; ++i) ring.Push(&i, 1, 1, 1);
  newest = ring.Newest();
  ASSERT_NE(newest, nullptr);
  // Slots 5 to 29 take 25 of the 28 pictures and slots 0 to 2 the other three, so the newest,
  // number 27, lies in slot 2, behind the wrap.
  EXPECT_EQ(newest->data[0], 27);
  ring.Pop();
  EXPECT_EQ(ring.Front(), nullptr);
}

TEST_F(StreamPlayerTest, PlaysALiveStreamAndStopsWithoutReporting) {
  LiveStream live;
  Cffplay player;
  Recorder rec;
  rec.Install(player);
  player.SetStreamUrl(live.url());
  player.StartPlayThread();
  EXPECT_NE(player.GetThreadHandle(), nullptr);
  ASSERT_TRUE(test_child::Eventually([&] { return rec.Frames() >= 10; }, 20s)) << "no pictures";
  // True means the play thread ended within the limit. The thread handle is gone after that, and
  // nothing else can reach the recorder.
  EXPECT_TRUE(player.StopAndWait(Cffplay::kBlockLimitMs));
  EXPECT_EQ(player.GetThreadHandle(), nullptr);
  // A stop that was asked for is not a failure, and a report here would make the room restart the
  // player.
  EXPECT_EQ(rec.exits, 0);
  std::lock_guard<std::mutex> g(rec.lock);
  // No picture size was set, so pictures come at the stream's own size.
  EXPECT_EQ(rec.sizes, (std::set<std::pair<int, int>>{{320, 240}}));
  EXPECT_EQ(rec.formats, (std::set<std::pair<int, int>>{{44100, 2}}));
  EXPECT_FALSE(rec.badLength);
}

TEST_F(StreamPlayerTest, ASourceThatDiesEndsWithCode4) {
  LiveStream live;
  Cffplay player;
  Recorder rec;
  rec.Install(player);
  player.SetStreamUrl(live.url());
  player.StartPlayThread();
  ASSERT_TRUE(test_child::Eventually([&] { return rec.Frames() >= 3; }, 20s));
  // Killing the server breaks the connection in the middle of play, which the player meets as a
  // failed read, not as a failed open.
  live.Kill();
  ASSERT_TRUE(test_child::Eventually([&] { return rec.exits > 0; }, 10s));
  EXPECT_EQ(rec.exitCode, kPlayerReadFailed);
  // The report is sent from the play thread, so the thread may still be finishing when exits
  // changes; its end needs a wait of its own.
  EXPECT_TRUE(test_child::Eventually([&] { return !player.IsRunning(); }, 1s));
}

TEST_F(StreamPlayerTest, ARefusedPortEndsWithCode1AndRestartsAreThreeSecondsApart) {
  Cffplay player;
  Recorder rec;
  rec.Install(player);
  // FreePort has closed its socket again, so nothing listens there and the connection is refused
  // at once.
  player.SetStreamUrl("rtmp://127.0.0.1:" + std::to_string(FreePort()) + "/mobile/1");
  player.StartPlayThread();
  ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 1; }, 5s));
  EXPECT_EQ(rec.exitCode, kPlayerOpenFailed);
  ASSERT_TRUE(test_child::Eventually([&] { return !player.IsRunning(); }, 1s));
  // The room restarts at once on the report; the player waits out the rest of the 3 s.
  player.StartPlayThread();
  EXPECT_FALSE(player.IsRunning());
  EXPECT_TRUE(player.IsRetryArmed());
  // Long enough for a refused attempt to have reported, had the start not been held back.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(rec.exits, 1);
  // Moves the clock just past the retry time; the tick then runs the waiting start, and a second
  // refusal follows.
  platform::AdvanceClockForTesting(Cffplay::kRetryMs + 50);
  shell.timers.OnTick();
  EXPECT_FALSE(player.IsRetryArmed());
  ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 2; }, 5s));
  EXPECT_EQ(rec.exitCode, kPlayerOpenFailed);
}

// A performer going off the air halts the player: a retry that was waiting starts nothing, and
// neither does a new start's retry once the next performer's address is asked for.
TEST_F(StreamPlayerTest, AHaltOrANewStartDropsTheWaitingRetry) {
  // The first pass halts the player, the second starts another performer; both must clear the
  // armed retry.
  for (const bool halt : {true, false}) {
    SCOPED_TRACE(halt);
    Cffplay player;
    Recorder rec;
    rec.Install(player);
    player.SetStreamUrl("rtmp://127.0.0.1:" + std::to_string(FreePort()) + "/mobile/1");
    player.StartPlayThread();
    ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 1 && !player.IsRunning(); }, 5s));
    player.StartPlayThread();  // the room's restart, paced
    ASSERT_TRUE(player.IsRetryArmed());
    if (halt)
      EXPECT_TRUE(player.Halt(Cffplay::kBlockLimitMs));
    else
      player.StartPlay(2);  // its address request goes nowhere before the tick
    EXPECT_FALSE(player.IsRetryArmed());
    // The clock passes the moment when the dropped retry would have been due, so a timer left
    // behind would fire on this tick.
    platform::AdvanceClockForTesting(Cffplay::kRetryMs + 50);
    shell.timers.OnTick();
    // Gives a thread started by mistake the time to fail and be counted.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(player.IsRunning());
    EXPECT_EQ(rec.exits, 1);
    // Halt keeps the old address, while StartPlay clears it until a reply brings the next one.
    EXPECT_EQ(player.GetStreamUrl().empty(), !halt);
    // Ends what StartPlay began before the player and recorder of this pass go away.
    player.Halt(Cffplay::kBlockLimitMs);
  }
}

// A listener that never answers: the open is cut off after the block limit, or at once by a stop.
TEST_F(StreamPlayerTest, ASilentListenerIsCutOffAndAStopEndsTheWaitAtOnce) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // The kernel completes connections to a listening socket by itself, and nobody accepts or
  // answers them. So the connect succeeds and the player hangs waiting for the first RTMP bytes.
  listen(fd, 4);
  const std::string url = "rtmp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/mobile/1";
  {
    Cffplay player;
    Recorder rec;
    rec.Install(player);
    player.SetStreamUrl(url);
    const auto start = std::chrono::steady_clock::now();
    player.StartPlayThread();
    ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 1; }, 10s));
    EXPECT_EQ(rec.exitCode, kPlayerOpenFailed);
    // The lower bound shows that the time limit ended the open, since a refusal would have come
    // back almost at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4500ms);
  }
  {
    Cffplay player;
    Recorder rec;
    rec.Install(player);
    player.SetStreamUrl(url);
    player.StartPlayThread();
    // Lets the play thread get into the blocked open, so that the stop has a wait to interrupt.
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(player.StopAndWait(Cffplay::kBlockLimitMs));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(rec.exits, 0);  // a stop reports nothing, so nothing restarts
  }
  // Closed only after both parts, because without the listener the second player would be refused
  // instead of kept waiting.
  close(fd);
}

// Files play to their end, which is a failed read (code 4), unless a stream is missing (code 2).
TEST_F(StreamPlayerTest, StreamLayouts) {
  const MediaFiles& files = MediaFiles::Get();
  // Empty sets mean that not one picture or sound block may arrive: a missing stream is noticed
  // before anything is delivered. The sine source is mono, so one channel is expected wherever the
  // file was not made with another count.
  const struct {
    const char* file;
    int code;
    std::set<std::pair<int, int>> sizes;
    std::set<std::pair<int, int>> formats;
  } cases[] = {
      {"video_only.mp4", kPlayerNoStream, {}, {}},
      {"audio_only.m4a", kPlayerNoStream, {}, {}},
      {"two_audio.mkv", kPlayerReadFailed, {{320, 240}}, {{22050, 1}}},  // the last audio stream
      {"wide.mp4", kPlayerReadFailed, {{854, 480}}, {{44100, 1}}},
      {"mono48k.mp4", kPlayerReadFailed, {{320, 240}}, {{48000, 1}}},
      {"mp3.mkv", kPlayerReadFailed, {{320, 240}}, {{44100, 1}}},
      {"grow.ts", kPlayerReadFailed, {{320, 240}, {640, 360}}, {{44100, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Cffplay player;
    // File addresses are refused by default, as FilesAreRefusedUnlessAllowed shows.
    player.AllowFileInput(true);
    Recorder rec;
    rec.Install(player);
    player.SetStreamUrl("file:" + files.Path(c.file));
    player.StartPlayThread();
    ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 1; }, 20s));
    EXPECT_EQ(rec.exitCode, c.code);
    ASSERT_TRUE(test_child::Eventually([&] { return !player.IsRunning(); }, 1s));
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_EQ(rec.sizes, c.sizes);
    EXPECT_EQ(rec.formats, c.formats);
    EXPECT_FALSE(rec.badLength);
  }
}

// Pictures are scaled down to the size the view shows them at, never up; odd widths included.
TEST_F(StreamPlayerTest, PicturesComeAtTheViewsSizeAndNeverLarger) {
  const MediaFiles& files = MediaFiles::Get();
  // w and h are the view's size and sizes what must arrive for the 854x480 file. 481x271 is
  // smaller and taken as it is, 1280x720 would enlarge the picture and so leaves it at 854x480,
  // and 0x0 sets no limit.
  const struct {
    int w, h;
    std::set<std::pair<int, int>> sizes;
  } cases[] = {{481, 271, {{481, 271}}}, {1280, 720, {{854, 480}}}, {0, 0, {{854, 480}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    Cffplay player;
    player.AllowFileInput(true);
    player.SetPictureSize(c.w, c.h);
    Recorder rec;
    rec.Install(player);
    player.SetStreamUrl("file:" + files.Path("wide.mp4"));
    player.StartPlayThread();
    ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 1; }, 20s));
    ASSERT_TRUE(test_child::Eventually([&] { return !player.IsRunning(); }, 1s));
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_EQ(rec.sizes, c.sizes);
    EXPECT_FALSE(rec.badLength);
  }
}

// Every picture the decoder gives for a file's video, in order, without draining it at the end: a
// live stream has no end, and the player does not drain either.
class DecodedPictures {
 public:
  struct FrameFree {
    // av_frame_free wants the address of the pointer, to clear it; clearing this local copy is
    // enough, as unique_ptr drops its own.
    void operator()(AVFrame* f) const { av_frame_free(&f); }
  };
  using Frame = std::unique_ptr<AVFrame, FrameFree>;

  // On any failure frames_ simply stays empty or short, so a test has to check the count before
  // relying on it.
  explicit DecodedPictures(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec =
        index < 0 ? nullptr : avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
      // One packet may give no picture or several, so this reads until the decoder has none ready.
      // Each picture gets a frame of its own and stays valid while later ones are decoded.
      auto receive = [&] {
        for (;;) {
          Frame frame(av_frame_alloc());
          if (!frame || avcodec_receive_frame(decoder, frame.get()) != 0) return;
          frames_.push_back(std::move(frame));
        }
      };
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) receive();
        // Every packet read must be released, those of the sound stream too, before the next read
        // reuses it.
        av_packet_unref(packet);
      }
    }
    // All three calls accept null, so one clean-up serves both the full run and the cases where no
    // decoder was made.
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
  const std::vector<Frame>& frames() const { return frames_; }

  // FFmpeg's conversion of each picture by a context made the plain way, with the flags the
  // player asks for.
  std::vector<std::vector<uint8_t>> Bgr(int w, int h, size_t count = SIZE_MAX) const {
    std::vector<std::vector<uint8_t>> out;
    SwsContext* sws = nullptr;
    for (size_t i = 0; i < frames_.size() && i < count; ++i) {
      const Frame& f = frames_[i];
      // The cached call returns the same context while sizes, format and flags stay the same, and
      // makes a new one if a picture differs. Bicubic is chosen when the width is unchanged and
      // area averaging otherwise; these must match the player's flags or the pixels will differ.
      sws = sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                 AV_PIX_FMT_BGR24, w == f->width ? SWS_BICUBIC : SWS_AREA, nullptr, nullptr,
                                 nullptr);
      out.emplace_back(static_cast<size_t>(w) * h * 3);
      uint8_t* planes[4] = {out.back().data(), nullptr, nullptr, nullptr};
      // Packed BGR has a single plane with rows joined directly, as the player delivers them: 1440
      // bytes a row at width 480.
      int strides[4] = {w * 3, 0, 0, 0};
      sws_scale(sws, f->data, f->linesize, 0, f->height, planes, strides);
    }
    sws_freeContext(sws);
    return out;
  }

 private:
  std::vector<Frame> frames_;
};

// Both forms of the scaler, the one FFmpeg picks and the one without AVX2, give every picture the
// pixels of FFmpeg's plain conversion: shrunk by area averaging (to the view, and to an odd size)
// and at the stream's own size.
TEST_F(StreamPlayerTest, BothFormsOfTheScalerGiveFfmpegsOwnPixels) {
  const DecodedPictures decoded(MediaFiles::Get().Path("hd.mp4"));
  // Two seconds at 30 a second make 60 pictures. The decoder is not drained and may hold back the
  // last few, so 50 is asked for.
  ASSERT_GE(decoded.frames().size(), 50u);
  for (const auto& size : {std::pair{480, 360}, std::pair{481, 271}, std::pair{1280, 720}}) {
    const auto [w, h] = size;
    const std::vector<std::vector<uint8_t>> want = decoded.Bgr(w, h, 8);
    for (int form : {0, 1}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " form " << form);
      PictureScaler scaler(form);
      std::vector<uint8_t> got(static_cast<size_t>(w) * h * 3);
      for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE(scaler.Convert(decoded.frames()[i].get(), w, h, got.data()));
        // Compared inside ASSERT_TRUE because ASSERT_EQ would try to print the contents of both
        // pictures on a mismatch.
        ASSERT_TRUE(got == want[i]) << "picture " << i;
      }
    }
  }
}

// The player hands over every picture of a file, in order, each with FFmpeg's own pixels, while it
// tries both forms of the scaler and after it has kept one.
TEST_F(StreamPlayerTest, EveryPictureComesWithFfmpegsOwnPixels) {
  const std::string path = MediaFiles::Get().Path("hd.mp4");
  const DecodedPictures decoded(path);
  for (const auto& size : {std::pair{480, 360}, std::pair{0, 0}}) {
    const auto [w, h] = size;
    SCOPED_TRACE(w);
    std::mutex lock;
    std::vector<std::vector<uint8_t>> got;
    std::atomic<int> exits{0};
    Cffplay player;
    player.AllowFileInput(true);
    player.SetPictureSize(w, h);
    player.SetCallbacks(
        [&](const uint8_t* bgr, int bytes, int, int) {
          std::lock_guard<std::mutex> g(lock);
          // Copied, since the buffer is only lent for the length of the call.
          got.emplace_back(bgr, bgr + bytes);
        },
        nullptr, [&](int) { ++exits; });
    player.SetStreamUrl("file:" + path);
    player.StartPlayThread();
    ASSERT_TRUE(test_child::Eventually([&] { return exits == 1; }, 20s));
    ASSERT_TRUE(test_child::Eventually([&] { return !player.IsRunning(); }, 1s));
    // A size of 0x0 leaves the pictures as they are in the file, 1280x720, so the reference is
    // made at that size.
    const std::vector<std::vector<uint8_t>> want = decoded.Bgr(w ? w : 1280, h ? h : 720);
    std::lock_guard<std::mutex> g(lock);
    // Equal counts are possible because neither side drains the decoder; draining only one would
    // make its list longer.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << "picture " << i;
  }
  // Asked of the class and not of one scaler, after both plays are over; a negative value would
  // mean that no form was kept.
  EXPECT_GE(PictureScaler::KeptForm(), 0);
}

TEST_F(StreamPlayerTest, FilesAreRefusedUnlessAllowed) {
  Cffplay player;
  Recorder rec;
  rec.Install(player);
  // The same file plays in StreamLayouts, so the failed open comes from the missing permission and
  // not from the file.
  player.SetStreamUrl("file:" + MediaFiles::Get().Path("wide.mp4"));
  player.StartPlayThread();
  ASSERT_TRUE(test_child::Eventually([&] { return rec.exits == 1; }, 5s));
  EXPECT_EQ(rec.exitCode, kPlayerOpenFailed);
  EXPECT_EQ(rec.Frames(), 0);
}

}  // namespace

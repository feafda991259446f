// The package catalogue: the data file, the host's count records and which changes mark the
// package tab new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "platform/mfc/afx.h"
#include "testing/app_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a count record: the bytes 13 and 0, a little-endian entry count, then an id and a count
// of four bytes each. {{62, 3}} gives 13 0, 1 0 0 0, 62 0 0 0, 3 0 0 0, 14 bytes in all. A
// `claimed` of zero or more replaces the true entry count, so a test can make the header disagree
// with what follows.
Bytes CountRecord(std::vector<std::pair<uint32_t, uint32_t>> entries, int claimed = -1) {
  Bytes b{13, 0};
  auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(claimed < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(claimed));
  for (auto [id, count] : entries) {
    u32(id);
    u32(count);
  }
  return b;
}

// One OnPackageCountChanged call; the defaulted equality lets whole lists of calls be compared in
// order.
struct Change {
  uint32_t id;
  uint32_t count;
  bool markNew;
  bool operator==(const Change&) const = default;
};

// Keeps what the catalogue reports, in call order, so a test can check the sequence as well as the
// last state.
class RecordingView : public IPackageCountView {
 public:
  void OnPointsCardCount(uint32_t count) override { pointsCards.push_back(count); }
  void OnPackageCountsBegin() override { records.push_back("begin"); }
  void OnPackageCountChanged(uint32_t id, uint32_t count, bool markNew) override {
    changes.push_back({id, count, markNew});
  }
  void OnPackageCountsEnd() override { records.push_back("end"); }
  std::vector<uint32_t> pointsCards;
  std::vector<Change> changes;
  std::vector<std::string> records;  // each record's changes come between a begin and an end
};

class PackageCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("package_catalogue_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    room_.m_hWnd = window_.hwnd();  // a live window stands in for the room's
    SetLiveRoomWindow(&room_);
    catalogue_.SetView(&view_);
  }
  void TearDown() override {
    SetLiveRoomWindow(nullptr);
    // The handle belongs to window_; room_ only borrows it and must let go before it is destroyed.
    room_.m_hWnd = nullptr;
    std::filesystem::remove_all(dir_);
  }
  // Each call overwrites the same file, so a path from an earlier call then leads to the newer
  // text.
  std::string Write(const std::string& text) {
    const std::filesystem::path file = dir_ / "package_pl.xml";
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the text is on disk before the path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  void Apply(const Bytes& record) {
    catalogue_.ApplyCounts(record.data(), static_cast<uint32_t>(record.size()));
  }

  std::filesystem::path dir_;
  orvanta_test::FakeHost window_;
  CWnd room_;
  // Declared before catalogue_, so it is destroyed after the catalogue that was given its address.
  RecordingView view_;
  CPackageCatalogue catalogue_;
};

TEST_F(PackageCatalogue, OnlyAGrowingCountAfterTheFirstRecordMarksThePackageNew) {
  ASSERT_TRUE(catalogue_.Load(
      Write(R"(<Package_Config><packageitem packageid="62" nSort="2" name="candy"/></Package_Config>)")));
  // The first record gives the starting list, so going from nothing to 3 is no news; 3 to 5 then
  // marks, while 5 to 4 and 4 to 0 do not.
  Apply(CountRecord({{62, 3}}));
  Apply(CountRecord({{62, 5}}));
  Apply(CountRecord({{62, 4}}));
  Apply(CountRecord({{62, 0}}));
  EXPECT_EQ(view_.changes,
            (std::vector<Change>{{62, 3, false}, {62, 5, true}, {62, 4, false}, {62, 0, false}}));
  EXPECT_EQ(view_.records,
            (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "end", "begin", "end"}));
}

TEST_F(PackageCatalogue, CountsOfPackagesTheFileDoesNotNameAreKeptButNeverMarked) {
  ASSERT_TRUE(
      catalogue_.Load(Write(R"(<Package_Config><packageitem packageid="62" nSort="2"/></Package_Config>)")));
  Apply(CountRecord({{62, 1}}));
  // Package 115 grows from nothing to 250 after the first record, which would mark it if the file
  // named it.
  Apply(CountRecord({{115, 250}}));
  EXPECT_EQ(catalogue_.GetCount(115), 250u);
  ASSERT_NE(catalogue_.Find(115), nullptr);
  EXPECT_EQ(catalogue_.Find(115)->loaded, 0);  // the package list never shows it
  EXPECT_EQ(view_.changes.back(), (Change{115, 250, false}));
  // An id known neither from the file nor from a record gets a stock name and zero counts, not an
  // error.
  EXPECT_EQ(catalogue_.GetName(999), CString(u"神秘包裹"));
  EXPECT_EQ(catalogue_.GetCount(999), 0u);
  EXPECT_EQ(catalogue_.GetCanSelectNum(999), 0);
}

TEST_F(PackageCatalogue, ElementsWithoutIdOrSortAreSkippedAndNamesKeepTheirFirst32Bytes) {
  const std::string forty(40, 'n');
  ASSERT_TRUE(
      catalogue_.Load(Write("<Package_Config>"
                            "<packageitem packageid=\"42\" nSort=\"1\" bCanSelectNum=\"1\" name=\"" +
                            forty +
                            "\"/>"
                            "<packageitem packageid=\"61\" name=\"no sort\"/>"
                            "<packageitem nSort=\"3\" name=\"no id\"/>"
                            "<packageitem packageid=\"70\" nSort=\"4\"/>"
                            "</Package_Config>")));
  // Only 42 and 70 have both attributes; 61 lacks nSort and the third element lacks packageid.
  EXPECT_EQ(catalogue_.Items().size(), 2u);
  EXPECT_EQ(catalogue_.Find(61), nullptr);
  ASSERT_NE(catalogue_.Find(42), nullptr);
  EXPECT_EQ(std::string(catalogue_.Find(42)->name), forty.substr(0, 32));
  EXPECT_EQ(catalogue_.GetCanSelectNum(42), 1);
  // The element for 70 leaves out bCanSelectNum and name, which then read as 0 and an empty text.
  EXPECT_EQ(catalogue_.GetCanSelectNum(70), 0);
  EXPECT_EQ(catalogue_.GetName(70), CString(u""));
}

TEST_F(PackageCatalogue, ANameIsCutOnAWholeCharacter) {
  // 31 ASCII bytes and a two-byte character: the character would end at byte 33, so it goes.
  const std::string name = std::string(31, 'a') + "\xB0\xA1";
  ASSERT_TRUE(catalogue_.Load(Write("<Package_Config><packageitem packageid=\"42\" nSort=\"1\" name=\"" +
                                    name + "\"/></Package_Config>")));
  // A plain cut at 32 bytes would keep 0xB0 without its second byte, half a character at the end
  // of the name.
  EXPECT_EQ(std::string(catalogue_.Find(42)->name), std::string(31, 'a'));
}

TEST_F(PackageCatalogue, AMissingOrForeignFileLeavesItEmptyWithALogLineAndCountsStillArrive) {
  orvanta_test::LogTail log;
  EXPECT_FALSE(catalogue_.Load((dir_ / "absent.xml").string()));
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("道具列表加载失败！")));
  // A well-formed file with another root fails just as the unfinished XML below does, and neither
  // leaves items behind.
  EXPECT_FALSE(catalogue_.Load(Write("<Other/>")));
  EXPECT_FALSE(catalogue_.Load(Write("<Package_Config><broken")));
  EXPECT_TRUE(catalogue_.Items().empty());
  Apply(CountRecord({{62, 3}}));
  EXPECT_EQ(catalogue_.GetCount(62), 3u);
}

TEST_F(PackageCatalogue, ARecordClaimingMoreEntriesThanItHoldsChangesNothing) {
  // The header says three entries but two follow; the two complete ones must not be applied
  // either.
  Apply(CountRecord({{62, 3}, {70, 9}}, 3));
  // At eight bytes an entry this claim needs more than 32 bits can hold, so the length check must
  // not be fooled by overflow.
  Apply(CountRecord({{62, 3}}, 0x7FFFFFFF));
  // Three bytes end inside the entry count itself.
  const Bytes shortRecord{13, 0, 1};
  Apply(shortRecord);
  EXPECT_TRUE(catalogue_.Items().empty());
  EXPECT_TRUE(view_.changes.empty());
}

TEST_F(PackageCatalogue, WithoutTheRoomWindowCountsAreStoredAndTheFirstRecordStillEndsTheFirstList) {
  SetLiveRoomWindow(nullptr);
  ASSERT_TRUE(
      catalogue_.Load(Write(R"(<Package_Config><packageitem packageid="62" nSort="2"/></Package_Config>)")));
  Apply(CountRecord({{62, 3}}));
  EXPECT_TRUE(view_.changes.empty());
  EXPECT_EQ(catalogue_.GetCount(62), 3u);
  SetLiveRoomWindow(&room_);
  // The record that came without a window already counted as the first, so 3 to 5 is growth and is
  // marked; otherwise this one would arrive unmarked.
  Apply(CountRecord({{62, 5}}));
  EXPECT_EQ(view_.changes, (std::vector<Change>{{62, 5, true}}));
}

TEST_F(PackageCatalogue, TheProgramsDataFileNamesTheSendablePackagesAndThePointsCard) {
  const char* programDir = std::getenv("ORVANTA_PROGRAM_DIR");
  // Checked before use because building a std::string from a null pointer is undefined.
  ASSERT_NE(programDir, nullptr);
  CPackageCatalogue shipped;
  ASSERT_TRUE(shipped.Load(std::string(programDir) + "/data/package_pl.xml"));
  for (uint32_t id : {42u, 61u, 62u, 70u, 115u}) {
    ASSERT_NE(shipped.Find(id), nullptr) << id;
    // loaded tells an entry read from the file from one that only a count record created.
    EXPECT_EQ(shipped.Find(id)->loaded, 1) << id;
    EXPECT_NE(shipped.GetName(id), CString(u"")) << id;
  }
  EXPECT_EQ(shipped.GetName(115), CString(u"积分卡"));
}

}  // namespace

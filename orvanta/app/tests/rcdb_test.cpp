// The connection handle and the resource store against real SQLCipher files made here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/SQLiteDBConnHandle.h"
#include "rc_fixture.h"
#include "testing/app_fixture.h"

namespace {

using orvanta_test::Bytes;
using orvanta_test::LogTail;
using orvanta_test::MakeRcDb;
using orvanta_test::TempFolder;
using orvanta_test::Utf8;
using orvanta_test::WriteFile;

// Exactly 16 bytes without a closing zero, the length MakeRcDb hands to sqlite3_key.
const uint8_t kKey[16] = {'t', 'e', 's', 't', '-', 'r', 'c', 'd', 'b', '-', 'k', 'e', 'y', '-', '1', '6'};

class RcDb : public ::testing::Test {
 protected:
  // The handle takes its key from the settings rather than as an argument, so the key is put there
  // before each test. shell_ is a member and therefore already built at this point.
  void SetUp() override { memcpy(GetSetupConfig()->byRcDbKey, kKey, sizeof kKey); }
  orvanta_test::ShellSingletons shell_;
  const std::vector<DBColumn> kColumns{
      {"PATH", "TEXT"}, {"MD5", "TEXT"}, {"SIZE", "INTEGER"}, {"IMAGE", "BLOB"}};
  TempFolder dir_{"rcdb"};
};

TEST_F(RcDb, OpenCloseAndTheKeyedTransaction) {
  SQLiteDBConnHandle handle;
  EXPECT_TRUE(handle.isClosed());
  EXPECT_FALSE(handle.close());  // nothing to close
  const std::string file = dir_ / "keyed.db";
  ASSERT_TRUE(handle.open(file.c_str(), true));
  EXPECT_TRUE(handle.isKeyed());
  ASSERT_TRUE(handle.createTableWithKeys("table1", kColumns, {"PATH"}));
  // Values travel as text with a kind beside them: "3" is bound as an integer. MD5 is left out of
  // the column list.
  ASSERT_TRUE(
      handle.insertBound("table1", {"PATH", "SIZE", "IMAGE"},
                         {{DBValue::kText, "a.png"}, {DBValue::kInteger, "3"}, {DBValue::kBlob, "abc"}}));
  // Opening again closes the old connection, which commits the row written inside its transaction.
  ASSERT_TRUE(handle.open(file.c_str(), true));
  EXPECT_EQ(handle.getResSize("a.png"), 3);
  // The same table again is no failure ("already exists").
  EXPECT_TRUE(handle.createTableWithKeys("table1", kColumns, {"PATH"}));
  EXPECT_TRUE(handle.close());
  EXPECT_TRUE(handle.isClosed());
  EXPECT_FALSE(handle.execSelect("table1", {"SIZE"}, "PATH", "a.png"));  // closed handles do nothing
}

TEST_F(RcDb, SizesAndBlobsAreReadWithTheNameBound) {
  const std::string file = dir_ / "plain.db";
  // The last row gives its length explicitly, since its text begins with a zero byte and would
  // otherwise be empty.
  MakeRcDb(file, {{"syspng\\sys_tips.png", "PNGDATA"},
                  {"x' OR '1'='1", "quoted"},
                  {"zero.png", std::string("\0ab", 3)}});
  SQLiteDBConnHandle handle;
  ASSERT_TRUE(handle.connectDb(false, file, "table1"));
  EXPECT_FALSE(handle.isKeyed());
  EXPECT_EQ(handle.getResSize("syspng\\sys_tips.png"), 7);
  // Pasted into the statement, this name would make the condition true for all rows, and the 7 of
  // the first row could come back instead of 6.
  EXPECT_EQ(handle.getResSize("x' OR '1'='1"), 6);  // a value, never statement text
  LogTail log;
  EXPECT_EQ(handle.getResSize("missing.png"), 0);
  EXPECT_TRUE(log.Contains("Failed to get rcfile(missing.png) size ,maybe the file does not exist"));

  uint8_t small[4] = {0};
  LogTail shortage;
  // The blob has 7 bytes and the buffer 4. The call fills what fits, "PNGD", and still succeeds;
  // the shortage is told in the log. No closing zero is added, which is why the check gives the
  // length.
  EXPECT_TRUE(handle.execSelectBlob("table1", "PATH", "syspng\\sys_tips.png", 3, small, sizeof small));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 4), "PNGD");
  EXPECT_TRUE(shortage.Contains(Utf8("用户申请的内存大小不足")));

  std::vector<uint8_t> data;
  uint32_t size = 0;
  LogTail nullData;
  ASSERT_TRUE(handle.getResData(&data, &size, "zero.png"));
  EXPECT_EQ(Bytes(data, size), std::string("\0ab", 3));
  // The vector is one byte longer than the reported size and ends in a zero, so the reported size,
  // not data.size(), is the length of the resource.
  EXPECT_EQ(data.size(), 4u);
  EXPECT_EQ(data[3], 0);
  // A blob that starts with a zero byte is logged as null although the read succeeds and all three
  // bytes arrive.
  EXPECT_TRUE(nullData.Contains("rcfile(zero.png) data is null"));
}

// A strip's frames are read once each: the connection's cache stays small as they pass.
TEST_F(RcDb, AStripOfLargePicturesLeavesTheCacheSmall) {
  const std::string file = dir_ / "large.db";
  std::vector<orvanta_test::RcRow> rows;
  // Eight frames of 300 KB come to 2400 KB, and the limit checked below is 640 KB. If pages simply
  // stayed in the cache, the third frame would already bring it to about 900 KB and fail. Each
  // frame has its own letter, so a mixed-up read shows too.
  for (int i = 0; i < 8; ++i)
    rows.emplace_back("frame" + std::to_string(i) + ".png", std::string(300 * 1024, 'a' + i));
  rows.emplace_back("small.png", "tiny");
  MakeRcDb(file, rows);
  SQLiteDBConnHandle handle;
  ASSERT_TRUE(handle.connectDb(false, file, "table1"));
  auto cacheBytes = [&] {
    int used = 0, highest = 0;
    // Only the current use is of interest; the last 0 asks SQLite not to reset its counters.
    sqlite3_db_status(handle.getDb(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
  };
  std::vector<uint8_t> data;
  uint32_t size = 0;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(handle.getResData(&data, &size, "frame" + std::to_string(i) + ".png"));
    EXPECT_EQ(Bytes(data, size), std::string(300 * 1024, 'a' + i));
    EXPECT_LE(cacheBytes(), 640 * 1024) << "after frame " << i;
  }
  ASSERT_TRUE(handle.getResData(&data, &size, "small.png"));  // a small one is read as before
  EXPECT_EQ(Bytes(data, size), "tiny");
}

TEST_F(RcDb, RowsWhoseSizeDisagreesWithTheirBytesAreFailedReads) {
  const std::string file = dir_ / "damaged.db";
  // The stored size is in turn too large, too small, positive for an empty blob, one more than a
  // signed 32-bit number can hold (1LL << 31 is 2147483648) and negative.
  MakeRcDb(file, {{"long.png", "abc", 10},
                  {"short.png", "abcdef", 2},
                  {"empty.png", "", 5},
                  {"huge.png", "a", 1LL << 31},
                  {"neg.png", "abc", -7}});
  SQLiteDBConnHandle handle;
  ASSERT_TRUE(handle.connectDb(false, file, "table1"));
  for (const char* name : {"long.png", "short.png", "empty.png", "huge.png", "neg.png"}) {
    std::vector<uint8_t> data;
    uint32_t size = 0;
    EXPECT_FALSE(handle.getResData(&data, &size, name)) << name;
    // A refused row leaves no partial bytes in the caller's buffer.
    EXPECT_TRUE(data.empty()) << name;
  }
}

TEST_F(RcDb, AKeyedFileIsReopenedWithTheKeyAndAWrongKeyFailsQuickly) {
  const std::string keyed = dir_ / "keyed.db";
  MakeRcDb(keyed, {{"a.png", "KEYED"}}, kKey);
  SQLiteDBConnHandle handle;
  LogTail log;
  // The first argument asks for no key. The file cannot be read that way, so connectDb opens it
  // again with the key from the settings, and isKeyed() tells which attempt worked.
  ASSERT_TRUE(handle.connectDb(false, keyed, "table1"));
  EXPECT_TRUE(handle.isKeyed());
  EXPECT_TRUE(log.Contains(Utf8("使用密钥重新连接")));
  EXPECT_FALSE(log.Contains("test-rcdb-key"));  // never the key itself
  std::vector<uint8_t> data;
  uint32_t size = 0;
  ASSERT_TRUE(handle.getResData(&data, &size, "a.png"));
  EXPECT_EQ(Bytes(data, size), "KEYED");

  // A handle that met the file unkeyed after connecting takes the key on its size lookup.
  SQLiteDBConnHandle late;
  // No such file was made: connecting to a missing one succeeds.
  ASSERT_TRUE(late.connectDb(false, dir_ / "other.db", "table1"));
  // Opening succeeds although the file is encrypted, because SQLite does not read it at that
  // point. The missing key is first felt by the lookup below.
  ASSERT_TRUE(late.open(keyed.c_str(), false));  // same handle now on the keyed file, without key
  LogTail retry;
  EXPECT_EQ(late.getResSize("a.png"), 0);  // fails, and reconnects with the remembered path
  EXPECT_TRUE(retry.Contains("Retry(times1) connecting rcdb because database disk image is malformed"));

  // Flips all bits of the first byte, so the key surely differs. SetUp copies the key afresh, so
  // other tests do not see the change.
  GetSetupConfig()->byRcDbKey[0] ^= 0xFF;
  SQLiteDBConnHandle wrong;
  EXPECT_FALSE(wrong.connectDb(false, keyed, "table1"));
  // These bytes are neither a SQLite header nor anything the key can open, so both attempts fail.
  WriteFile(dir_ / "garbage.db", std::string(4096, 'x'));
  SQLiteDBConnHandle garbage;
  EXPECT_FALSE(garbage.connectDb(false, dir_ / "garbage.db", "table1"));
}

// The operations the store does not call, in one pass.
TEST_F(RcDb, TheOtherOperationsWork) {
  SQLiteDBConnHandle h;
  ASSERT_TRUE(h.open((dir_ / "all.db").c_str(), false));
  ASSERT_TRUE(h.createTable("t", {{"ID", "INTEGER"}, {"NAME", "TEXT"}}, "ID"));
  // A table that exists counts as success and keeps its shape: the two-column inserts below still
  // work after this one-column request.
  EXPECT_TRUE(h.createTable("t", {{"ID", "INTEGER"}}, "ID"));
  // These values go into the statement as they are, so text brings its own quotes. insertBound
  // takes the bare text instead.
  EXPECT_TRUE(h.insertValues("t", {"1", "'one'"}));
  EXPECT_TRUE(h.insertBound("t", {"ID", "NAME"}, {{DBValue::kInteger, "2"}, {DBValue::kText, "two"}}));
  EXPECT_EQ(h.countRows("t", "1=1"), 2u);
  EXPECT_TRUE(h.hasRows("t", "ID=2", false));
  EXPECT_TRUE(h.hasRows("nope", "1=1", true));  // failure gives the default
  EXPECT_TRUE(h.selectOrdered("t", {"NAME"}, "1=1", "ID", true));
  ASSERT_EQ(h.getRowCount(), 2);
  // The result holds the column names before the rows. With one column, entry 0 is the heading and
  // entry 1 the first row, which is "two" because the order is descending.
  EXPECT_STREQ(h.getResult()[1], "two");
  EXPECT_TRUE(h.updateFieldBound("t", "NAME", {DBValue::kText, "uno"}, "ID=1"));
  EXPECT_TRUE(h.updateField("t", "NAME", "'dos'", "ID=2"));
  EXPECT_TRUE(h.selectAllWhere("t", "ID=1"));
  EXPECT_EQ(h.getColumnCount(), 2);
  // With two columns, entries 0 and 1 are the headings, 2 is the ID and 3 the name.
  EXPECT_STREQ(h.getResult()[3], "uno");
  // The condition itself is valid SQL; its length alone makes the call fail.
  EXPECT_FALSE(h.selectAllWhere("t", std::string(300, ' ') + "1=1"));  // longer than a short statement
  EXPECT_TRUE(h.copyTable("t", "t2", nullptr, "ID", false));
  EXPECT_TRUE(h.copyTable("t", "t2", nullptr, nullptr, false));
  // The second copy adds to the first rather than replacing it: 2 + 2 rows, with equal IDs side by
  // side.
  EXPECT_EQ(h.countRows("t2", "1=1"), 4u);
  EXPECT_TRUE(h.attachDb(dir_ / "side.db", "side"));
  EXPECT_TRUE(h.createTableAs("side", "t3", "t"));
  EXPECT_TRUE(h.listTables("side"));
  // Only t3 is counted, so the tables of the main file stay out of the list.
  EXPECT_EQ(h.getRowCount(), 1);
  EXPECT_TRUE(h.detachDb("side"));
  EXPECT_TRUE(h.deleteRows("t", "ID=1"));
  EXPECT_TRUE(h.selectAll("t"));
  EXPECT_EQ(h.getRowCount(), 1);
  EXPECT_TRUE(h.execSql("SELECT 1", true));
  EXPECT_FALSE(h.execSql(nullptr, false));
  EXPECT_FALSE(h.execSql("NOT SQL", false));
  EXPECT_NE(h.getErrMsg(), nullptr);
  std::vector<std::vector<std::string>> rows{{"x"}};
  // The call fails and still empties the caller's vector, so the rows cannot be handed in a second
  // time.
  EXPECT_FALSE(h.insertRows(&rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(h.startBatching());
  EXPECT_TRUE(h.batchCommit(false));
  EXPECT_TRUE(h.batchCommit(true));
  EXPECT_TRUE(h.stopBatching());
  EXPECT_TRUE(h.dropTable("t2"));
  EXPECT_FALSE(h.tableExists("t2"));
  EXPECT_NE(h.getDb(), nullptr);
}

// ---- the store ----

class RcStore : public RcDb {
 protected:
  // Both folders, for tests of the order between them. A test that wants the program folder alone
  // passes an empty second path.
  RcDbLocations Where() const { return RcDbLocations{program_.path(), appData_.path()}; }
  TempFolder program_{"program"};
  TempFolder appData_{"appdata"};
};

TEST(RcDbFiles, NamesMapToNumberedFiles) {
  // The number counts only when "rcfile_" starts the name; without digits it is 0, and a negative
  // one gives -1 and has no file.
  struct Case {
    const char* name;
    int number;
    const char* file;
  } cases[] = {
      {"syspng\\sys_tips.png", 0, "rc.db"},
      {"rcfile_07\\a.png", 7, "rc12.db"},
      {"rcfile_05\\a.png", 5, "rc10.db"},
      {"rcfile_3\\a.png", 3, "rc3.db"},
      {"rcfile_12\\a.png", 12, "rc22.db"},
      {"rcfile_99\\a.png", 99, "rc344.db"},
      {"rcfile_", 0, "rc.db"},
      {"xx\\rcfile_1.png", 0, "rc.db"},
      {"rcfile_-3\\a.png", -1, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RcDbFileNumber(c.name), c.number) << c.name;
    if (c.file) {
      // The file name carries the number in base five: 7 is 1*5 + 2, so "rc12.db", and 99 is 3*25
      // + 4*5 + 4, so "rc344.db". Number 0 has no digits at all.
      EXPECT_EQ(RcDbFileName(c.number), c.file) << c.name;
    }
  }
  // The part after the last dot counts; a name that ends in a dot has no extension.
  EXPECT_EQ(GetPathExtension("a\\b.c.png"), "png");
  EXPECT_EQ(GetPathExtension("a.png."), "");
  EXPECT_EQ(GetPathExtension("noext"), "");
}

TEST_F(RcStore, ReadsFromTheNumberedFileInTheApplicationDataFolderFirst) {
  // The same name lies in both folders with different bytes, so the bytes tell which file
  // answered. rc12.db exists beside the program only, which tests the step from one folder to the
  // other.
  MakeRcDb(program_ / "rc.db", {{"syspng\\sys_tips.png", "PROGRAM"}, {"mixed\\lower.png", "LOWER"}});
  MakeRcDb(program_ / "rc12.db", {{"rcfile_07\\a.png", "TWELVE"}});
  MakeRcDb(appData_ / "rc.db", {{"syspng\\sys_tips.png", "APPDATA"}}, kKey);
  CRcDbManager store(Where());
  std::vector<uint8_t> data;
  uint32_t size = 0;
  ASSERT_TRUE(store.GetFileData(&data, &size, "syspng\\sys_tips.png"));
  EXPECT_EQ(Bytes(data, size), "APPDATA");  // keyed, so reopened with the key
  int number = -1;
  ASSERT_TRUE(store.GetFileData(&data, &size, "rcfile_07\\a.png"));
  EXPECT_EQ(Bytes(data, size), "TWELVE");
  // This opens the file that the name belongs to without looking for the row: b.png is not in it.
  EXPECT_TRUE(store.OpenRcDbFile("rcfile_07\\b.png", &number));
  EXPECT_EQ(number, 7);
  EXPECT_FALSE(store.OpenRcDbFile("rcfile_-1\\b.png", &number));
}

// The program's store connects its first file (here keyed: the key derivation is the slow part) on
// a thread of its own; the first read waits for it, and a store never read still ends cleanly.
TEST_F(RcStore, AFirstFileConnectedInTheBackgroundIsReadyForTheFirstRead) {
  MakeRcDb(program_ / "rc.db", {{"a.png", "PROGRAM"}});
  MakeRcDb(appData_ / "rc.db", {{"a.png", "APPDATA"}}, kKey);
  { CRcDbManager unread(Where(), true); }
  CRcDbManager store(Where(), true);
  std::vector<uint8_t> data;
  uint32_t size = 0;
  ASSERT_TRUE(store.GetFileData(&data, &size, "a.png"));
  EXPECT_EQ(Bytes(data, size), "APPDATA");

  // The store above still has this file open but is not read again; the next store meets the
  // damaged bytes.
  WriteFile(appData_ / "rc.db", std::string(2048, '\x7f'));
  // Made before the store, whose thread may log the failure at any moment from then on.
  LogTail log;
  CRcDbManager fallback(Where(), true);
  // The read waits for the background connection, so the log can be checked afterwards without a
  // wait of its own.
  ASSERT_TRUE(fallback.GetFileData(&data, &size, "a.png"));
  EXPECT_EQ(Bytes(data, size), "PROGRAM");
  EXPECT_TRUE(log.Contains(Utf8("数据库(") + appData_.path() + "rc.db" + Utf8(")连接失败")));
}

TEST_F(RcStore, ABrokenApplicationDataFileFallsBackToTheProgramFolder) {
  MakeRcDb(program_ / "rc.db", {{"a.png", "PROGRAM"}});
  WriteFile(appData_ / "rc.db", std::string(2048, '\x7f'));
  LogTail log;
  // Without the background flag the constructor connects by itself, so the failure is in the log
  // before anything is read.
  CRcDbManager store(Where());
  EXPECT_TRUE(log.Contains(Utf8("数据库(") + appData_.path() + "rc.db" + Utf8(")连接失败")));
  std::vector<uint8_t> data;
  uint32_t size = 0;
  ASSERT_TRUE(store.GetFileData(&data, &size, "a.png"));
  EXPECT_EQ(Bytes(data, size), "PROGRAM");
}

// A file that cannot be read fails once: neither reopened nor logged again for every picture.
TEST_F(RcStore, AnUnreadableFileFailsOnceAndIsLoggedOnce) {
  // make puts something unreadable where rc.db belongs. SQLite opens garbage and fails on reading
  // it, while a folder cannot be opened at all; only that case expects the boxed message.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* boxed;
  } cases[] = {
      {"garbage", [](const std::string& f) { WriteFile(f, std::string(2048, '\x7f')); }, nullptr},
      {"a folder", [](const std::string& f) { std::filesystem::create_directories(f); }, "创建数据库失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each case, or the second would find the first one's rc.db in its
    // place.
    TempFolder program{"unreadable"};
    c.make(program / "rc.db");
    LogTail log;
    CRcDbManager store(RcDbLocations{program.path(), ""});
    // Twenty different names, so remembering single missing pictures would not be enough to keep
    // the log at one line.
    for (int i = 0; i < 20; ++i) {
      std::vector<uint8_t> data;
      uint32_t size = 0;
      EXPECT_FALSE(store.GetFileData(&data, &size, "a" + std::to_string(i) + ".png"));
    }
    const std::string text = log.Text();
    const std::string failed = Utf8("数据库(") + program.path() + "rc.db" + Utf8(")连接失败");
    size_t count = 0;
    for (size_t at = text.find(failed); at != std::string::npos; at = text.find(failed, at + 1)) ++count;
    EXPECT_EQ(count, 1u);
    if (c.boxed) {
      const std::string box = Utf8(c.boxed);
      // Equal first and last places mean a single box, but both are also npos when there is none,
      // hence the next check.
      EXPECT_EQ(text.find(box), text.rfind(box));  // one box
      EXPECT_NE(text.find(box), std::string::npos);
    }
  }
}

TEST_F(RcStore, LowerCaseRetryThenLooseFilesUnderTheNameAsGiven) {
  MakeRcDb(program_ / "rc.db", {{"syspng\\tips.png", "FROMDB"}});
  WriteFile(program_ / "rcfiles/Loose/File.PNG", "LOOSE");
  WriteFile(program_ / "rcfiles/empty.png", "");
  CRcDbManager store(RcDbLocations{program_.path(), ""});
  std::vector<uint8_t> data;
  uint32_t size = 0;
  // No row has this spelling, so the store tries "syspng\tips.png" and finds it.
  ASSERT_TRUE(store.GetFileData(&data, &size, "SysPng\\Tips.PNG"));
  EXPECT_EQ(Bytes(data, size), "FROMDB");
  // No database row matches, so the file is taken from rcfiles in the program folder, with the
  // backslash turned into a slash and the case kept.
  ASSERT_TRUE(store.GetFileData(&data, &size, "Loose\\File.PNG"));
  EXPECT_EQ(Bytes(data, size), "LOOSE");
  // Files from disk get the same extra zero byte as rows from the database.
  EXPECT_EQ(data.back(), 0);
  LogTail log;
  // A file without bytes counts as a failed read.
  EXPECT_FALSE(store.GetFileData(&data, &size, "empty.png"));
  EXPECT_FALSE(
      store.GetFileData(&data, &size, "loose\\file.png"));  // the lower-cased name is not tried on disk
  EXPECT_TRUE(log.Contains(Utf8("[getdiskimg]本地文件加载图片loose\\file.png失败：2")));
  // The file really exists where the first two paths lead, one level above rcfiles, so their
  // refusal comes from the path check and not from a missing file.
  WriteFile(program_ / "secret.png", "SECRET");
  for (const char* escape : {"..\\secret.png", "a\\..\\..\\secret.png", "/etc/passwd"}) {
    EXPECT_FALSE(store.GetFileData(&data, &size, escape)) << escape;
  }
  EXPECT_TRUE(log.Contains(Utf8("不是安全的相对路径")));
}

}  // namespace

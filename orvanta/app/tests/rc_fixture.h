// Resource databases made by the tests with SQLCipher itself, in a folder of their own.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orvanta_test {

// One row for MakeRcDb. The size can be set apart from the bytes to make a damaged row:
// {"long.png", "abc", 10} stores three bytes under a size of 10.
struct RcRow {
  RcRow(std::string p, std::string b, std::optional<int64_t> s = std::nullopt)
      : path(std::move(p)), bytes(std::move(b)), size(s) {}
  std::string path;
  std::string bytes;
  std::optional<int64_t> size;  // none: the number of bytes
};

// A fresh folder under /tmp, removed again with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    static int counter = 0;
    // The process id separates test programs, the counter separates folders with the same tag in
    // one program. The closing slash is needed because operator/ only joins the two strings.
    path_ = "/tmp/orvanta_" + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "/";
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Writes "table1" with `rows`; keyed with `key` (16 bytes) when given.
inline void MakeRcDb(const std::string& file, const std::vector<RcRow>& rows, const uint8_t* key = nullptr) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves this function only; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  if (key) {
    // The key must be set before the first statement touches the file, or SQLCipher writes it
    // unencrypted.
    ASSERT_EQ(sqlite3_key(db, key, 16), SQLITE_OK);
  }
  ASSERT_EQ(sqlite3_exec(
                db, "CREATE TABLE table1(PATH TEXT, MD5 TEXT, SIZE INTEGER, IMAGE BLOB, PRIMARY KEY(PATH))",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const RcRow& row : rows) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO table1 VALUES(?, '', ?, ?)", -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, row.path.data(), static_cast<int>(row.path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, row.size.value_or(static_cast<int64_t>(row.bytes.size())));
    sqlite3_bind_blob(stmt, 3, row.bytes.data(), static_cast<int>(row.bytes.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

inline void WriteFile(const std::string& file, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Cuts to the reported length, as the read buffers carry an extra zero byte. The length must not
// exceed the vector's size.
inline std::string Bytes(const std::vector<uint8_t>& data, uint32_t length) {
  return std::string(reinterpret_cast<const char*>(data.data()), length);
}

}  // namespace orvanta_test

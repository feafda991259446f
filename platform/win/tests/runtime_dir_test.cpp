// Where the private runtime folder is, when the shared temporary folder's name is taken.
#include "platform/win/runtime_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::win::PrivateRuntimeDirWithTmp;

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A scratch folder standing in for /tmp and a home beside it; no XDG runtime folder, no override.
class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rtdir-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directory(root_ / "tmp");
    fs::create_directory(root_ / "home");
    home_.emplace("HOME", (root_ / "home").c_str());
    xdg_.emplace("XDG_RUNTIME_DIR", nullptr);
    own_.emplace("ORVANTA_RUNTIME_DIR", nullptr);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Tmp() const { return (root_ / "tmp").string(); }
  std::string Shared() const { return Tmp() + "/orvanta-" + std::to_string(geteuid()); }
  std::string InHome() const { return (root_ / "home/.cache/orvanta-runtime").string(); }

  static mode_t Mode(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 0777;
  }

  fs::path root_;
  std::optional<ScopedEnv> home_, xdg_, own_;
};

TEST_F(RuntimeDirTest, TheSharedTemporaryFolderIsUsedWhenItIsOurs) {
  EXPECT_EQ(PrivateRuntimeDirWithTmp(Tmp()), Shared());
  EXPECT_EQ(Mode(Shared()), 0700u);
  EXPECT_FALSE(fs::exists(InHome()));
}

// Whoever made the name first, in whatever shape: both the host and the program land in the same
// private folder under the home, and the name in the temporary folder is left alone.
TEST_F(RuntimeDirTest, ATakenNameInTheTemporaryFolderFallsBackToAPrivateFolderInTheHome) {
  enum class Taken { OtherUsersFolder, LinkToAFolder, PlainFile };
  for (Taken taken : {Taken::OtherUsersFolder, Taken::LinkToAFolder, Taken::PlainFile}) {
    SCOPED_TRACE(static_cast<int>(taken));
    fs::remove_all(Shared());
    fs::remove_all(root_ / "home/.cache");
    switch (taken) {
      case Taken::OtherUsersFolder:
        if (geteuid() != 0) continue;  // only the superuser can make a folder for someone else
        ASSERT_EQ(mkdir(Shared().c_str(), 0777), 0);
        ASSERT_EQ(chown(Shared().c_str(), 65534, 65534), 0);
        break;
      case Taken::LinkToAFolder:
        fs::create_directory(root_ / "elsewhere");
        fs::create_directory_symlink(root_ / "elsewhere", Shared());
        break;
      case Taken::PlainFile: close(open(Shared().c_str(), O_CREAT | O_WRONLY, 0600)); break;
    }
    const std::string host = PrivateRuntimeDirWithTmp(Tmp());
    const std::string program = PrivateRuntimeDirWithTmp(Tmp());
    EXPECT_EQ(host, InHome());
    EXPECT_EQ(program, host);
    EXPECT_EQ(Mode(InHome()), 0700u);
    EXPECT_TRUE(fs::exists(fs::symlink_status(Shared())));  // not removed, not followed
    if (taken == Taken::LinkToAFolder) {
      EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
    }
  }
}

TEST_F(RuntimeDirTest, AFolderInTheHomeLeftOpenIsMadePrivateAgain) {
  close(open(Shared().c_str(), O_CREAT | O_WRONLY, 0600));
  fs::create_directories(InHome());
  chmod(InHome().c_str(), 0755);
  EXPECT_EQ(PrivateRuntimeDirWithTmp(Tmp()), InHome());
  EXPECT_EQ(Mode(InHome()), 0700u);
}

}  // namespace

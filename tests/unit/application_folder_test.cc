// Where the program keeps its files: beside itself when that folder is the
// running user's, else in the user's own data folder, made on first write.

#include "platform/posix/application_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_services.h"
#include "platform/posix/posix_file_services.h"

namespace rindova {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

TEST(UserDataFolderTest, FromTheEnvironment) {
  struct Case {
    const char* xdg_data_home;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/data", "/home/u", "/data/rindova"},
      {"/data//", "/home/u", "/data/rindova"},
      {"", "/home/u", "/home/u/.local/share/rindova"},
      {"", "/home/u/", "/home/u/.local/share/rindova"},
      // A relative XDG_DATA_HOME is not a base folder: it is ignored.
      {"data", "/home/u", "/home/u/.local/share/rindova"},
      {"/", "/home/u", "/rindova"},
      {"", "/", "/.local/share/rindova"},
      {"", "", ""},
      {"", "home", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(userDataFolder(c.xdg_data_home, c.home), c.folder)
        << "XDG_DATA_HOME=" << c.xdg_data_home << " HOME=" << c.home;
  }
}

class ApplicationFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rindova-appdir-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ::chmod(root_.c_str(), 0755);  // another user may look in, as in /usr
    program_ = root_ + "/program";
    fs::create_directories(program_);
    data_ = root_ + "/data";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr) saved_xdg_ = xdg;
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_xdg_) {
      ::setenv("XDG_DATA_HOME", saved_xdg_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(root_, error);
  }

  static void touch(const std::string& path) { std::ofstream(path) << "x"; }

  // The folder chosen for the program folder, by a user other than the one
  // who made it: a child process that drops to another uid when running as
  // root; otherwise this user, with write permission taken away.
  std::string chosenByAnotherUser() {
    if (::geteuid() != 0) {
      ::chmod(program_.c_str(), 0555);
      return chooseApplicationFolder(program_);
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_ends[0]);
      if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
      const std::string chosen = chooseApplicationFolder(program_);
      const bool written = ::write(pipe_ends[1], chosen.data(), chosen.size()) ==
                           static_cast<ssize_t>(chosen.size());
      ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string chosen;
    std::array<char, 512> buffer;
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0;)
      chosen.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return chosen;
  }

  std::string root_;
  std::string program_;
  std::string data_;
  std::optional<std::string> saved_xdg_;
};

// A folder the user made, holding nothing or only their own files, is where
// the files stay (a build tree, an unpacked copy).
TEST_F(ApplicationFolderTest, OwnWritableFolderKeepsTheFilesBesideTheProgram) {
  EXPECT_EQ(chooseApplicationFolder(program_), program_);
  touch(program_ + "/Rindova.ini");
  touch(program_ + "/Rindova.pth");
  EXPECT_EQ(chooseApplicationFolder(program_), program_);
  EXPECT_FALSE(fs::exists(data_)) << "the choice writes nothing";
}

// Installed, the program writes nothing beside itself, even for a user who
// may write there (root in /usr/bin); a build tree has no such metadata.
TEST_F(ApplicationFolderTest, InstalledProgramGivesTheUsersOwnFolder) {
  const std::string bin = root_ + "/bin";
  fs::create_directories(bin);
  EXPECT_EQ(chooseApplicationFolder(bin), bin);
  const fs::path metadata = fs::path(root_) / kInstalledMetadata;
  fs::create_directories(metadata.parent_path());
  touch(metadata.string());
  EXPECT_EQ(chooseApplicationFolder(bin), data_ + "/rindova");
}

TEST_F(ApplicationFolderTest, FolderTheUserMayNotWriteGivesTheirOwnFolder) {
  EXPECT_EQ(chosenByAnotherUser(), data_ + "/rindova");
}

// The second user of a folder the first one could write must not take over
// the first one's criteria and results, nor write into them.
TEST_F(ApplicationFolderTest, AnotherUsersFileGivesTheUsersOwnFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  for (const char* name : {"Rindova.ini", "Rindova.pth"}) {
    SCOPED_TRACE(name);
    const std::string file = program_ + "/" + name;
    touch(file);
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(chooseApplicationFolder(program_), data_ + "/rindova");
    // A link made by someone else counts as theirs, whatever it names.
    fs::remove(file);
    fs::create_symlink(root_ + "/elsewhere", file);
    ASSERT_EQ(::lchown(file.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(chooseApplicationFolder(program_), data_ + "/rindova");
    fs::remove(file);
  }
}

// The user's folder and its missing parents are made, mode 700, by the first
// write of either file; nothing else gains a folder.
TEST_F(ApplicationFolderTest, TheUsersFolderIsMadeByTheFirstWrite) {
  const std::string folder = data_ + "/deep/rindova";
  const std::function<bool(PosixFileServices&)> writes[] = {
      [](PosixFileServices& files) {
        return files.writeWholeFile(settingsFilePath(files), "[Section]\r\n");
      },
      [](PosixFileServices& files) {
        const bool opened = files.openRecordFile(1, resultListPath(files), 255);
        files.closeAll();
        return opened;
      },
  };
  for (const auto& write : writes) {
    fs::remove_all(data_);
    PosixFileServices files(folder);
    EXPECT_FALSE(fs::exists(data_)) << "made before any write";
    ASSERT_TRUE(write(files));
    for (const std::string& made : {data_, data_ + "/deep", folder}) {
      struct stat st;
      ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  // A write anywhere else into a missing folder still fails.
  PosixFileServices files(folder);
  EXPECT_FALSE(files.writeWholeFile(root_ + "/missing/Rindova.ini", "x"));
  EXPECT_FALSE(files.openRecordFile(1, root_ + "/missing/Rindova.pth", 255));
  EXPECT_FALSE(fs::exists(root_ + "/missing"));
}

}  // namespace
}  // namespace rindova

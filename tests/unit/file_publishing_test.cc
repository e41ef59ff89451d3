// How the POSIX file services publish, replace and copy files on a real
// disk: on file systems that refuse some of the calls that name a file, over
// targets with other names, with the source's times, attributes and ACLs,
// and what they leave behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/naming_calls.h"
#include "platform/posix/posix_file_services.h"
#include "platform/posix/temporary_files.h"

namespace rindova {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A temporary folder on the disk the tests run on, removed afterwards.
class DiskFolder {
 public:
  DiskFolder() {
    std::string pattern = (fs::temp_directory_path() / "rindova-publish-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~DiskFolder() {
    std::error_code error;
    if (!root_.empty()) fs::remove_all(root_, error);
  }
  DiskFolder(const DiskFolder&) = delete;
  DiskFolder& operator=(const DiskFolder&) = delete;

  bool ok() const { return !root_.empty(); }
  std::string at(const std::string& name) const { return root_ + "/" + name; }
  std::string root() const { return root_; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  std::optional<std::string> read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every entry, dot names included, sorted.
  Names entries(const std::string& folder = "") const {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? root_ : at(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string root_;
};

// --- File systems that refuse some naming calls -----------------------------

int noUnnamedFiles(const char* /*folder*/, int /*flags*/, mode_t /*mode*/) {
  errno = EOPNOTSUPP;
  return -1;
}
int noHardLinks(int /*from_folder*/, const char* /*from*/, int /*to_folder*/, const char* /*to*/,
                int /*flags*/) {
  errno = EPERM;
  return -1;
}
int noRenameFlags(const char* /*from*/, const char* /*to*/) {
  errno = EINVAL;
  return -1;
}

struct FileSystemKind {
  const char* label;
  NamingCalls calls;
};

// Each kind plays what a file system answers; everything else is the disk's.
std::vector<FileSystemKind> fileSystemKinds() {
  const NamingCalls& real = systemNamingCalls();
  return {
      {"FAT in the kernel: no unnamed files, no hard links",
       {noUnnamedFiles, noHardLinks, real.rename_no_replace, real.rename}},
      {"FAT through FUSE: no unnamed files, no hard links, no rename flags",
       {noUnnamedFiles, noHardLinks, noRenameFlags, real.rename}},
      {"network file system: no unnamed files, no rename flags",
       {noUnnamedFiles, real.linkat, noRenameFlags, real.rename}},
      {"unnamed files, no rename flags",
       {real.open_unnamed, real.linkat, noRenameFlags, real.rename}},
  };
}

// New files, the settings file and copies, are created and replaced on every
// kind, and no temporary file stays behind.
TEST(FilePublishingTest, FilesAreCreatedAndReplacedWhereNamingCallsAreRefused) {
  for (const FileSystemKind& kind : fileSystemKinds()) {
    SCOPED_TRACE(kind.label);
    DiskFolder folder;
    ASSERT_TRUE(folder.ok());
    PosixFileServices files(folder.root(), {}, {}, kind.calls);
    folder.write("picture.jpg", "picture");

    ASSERT_TRUE(files.writeWholeFile(folder.at("Rindova.ini"), "[Section]\r\n"));
    ASSERT_TRUE(files.copyFile(folder.at("picture.jpg"), folder.at("copy.jpg")));
    EXPECT_EQ(folder.read("Rindova.ini"), "[Section]\r\n");
    EXPECT_EQ(folder.read("copy.jpg"), "picture");

    folder.write("picture.jpg", "edited picture");
    ASSERT_TRUE(files.writeWholeFile(folder.at("Rindova.ini"), "[Section]\r\nA=1\r\n"));
    ASSERT_TRUE(files.copyFile(folder.at("picture.jpg"), folder.at("copy.jpg")));
    EXPECT_EQ(folder.read("Rindova.ini"), "[Section]\r\nA=1\r\n");
    EXPECT_EQ(folder.read("copy.jpg"), "edited picture");

    EXPECT_EQ(folder.entries(), (Names{"Rindova.ini", "copy.jpg", "picture.jpg"}));
  }
}

// --- Replacing a target -------------------------------------------------------

// A copy over a target that has a second hard link, killed at moments spread
// over its run: the target holds the old picture or the new one whole, and
// the second name keeps the old one.
TEST(FilePublishingTest, KilledCopyOverALinkedTargetLeavesItWhole) {
  DiskFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string old_picture(1 << 20, 'o');
  const std::string new_picture(32 << 20, 'n');
  folder.write("new.jpg", new_picture);
  for (const int delay_us : {0, 300, 1000, 2000, 4000, 8000, 16000, 32000}) {
    SCOPED_TRACE("killed after " + std::to_string(delay_us) + " us");
    ::unlink(folder.at("target.jpg").c_str());
    ::unlink(folder.at("second.jpg").c_str());
    folder.write("target.jpg", old_picture);
    ASSERT_EQ(::link(folder.at("target.jpg").c_str(), folder.at("second.jpg").c_str()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      PosixFileServices files(folder.root());
      ::_exit(files.copyFile(folder.at("new.jpg"), folder.at("target.jpg")) ? 0 : 1);
    }
    ::usleep(static_cast<useconds_t>(delay_us));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto target = folder.read("target.jpg");
    ASSERT_TRUE(target.has_value());
    EXPECT_TRUE(*target == old_picture || *target == new_picture)
        << "the target holds " << target->size() << " bytes of neither";
    EXPECT_TRUE(folder.read("second.jpg") == old_picture) << "the second name changed";
  }
}

// --- What a copy keeps of its source -------------------------------------------

// A copy has the source's access and modification times, to the nanosecond,
// whether it makes a new file or replaces one, on every file system kind;
// the mode of a new copy is that of a new file of the user (the umask
// applied), not the source's.
TEST(FilePublishingTest, CopyKeepsTheSourcesTimes) {
  DiskFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.write("source.jpg", "picture");
  ASSERT_EQ(::chmod(folder.at("source.jpg").c_str(), 0600), 0);
  const timespec times[2] = {{981173106, 123456789}, {1012615506, 987654321}};  // 2001, 2002
  const mode_t umask_before = ::umask(022);
  const struct {
    const char* label;
    std::string target_before;  // "" for none
    bool second_name;
    NamingCalls calls;
  } cases[] = {
      {"to a new name", "", false, systemNamingCalls()},
      {"over an older copy", "old", false, systemNamingCalls()},
      {"over a file with a second name", "old", true, systemNamingCalls()},
      {"to a new name on FAT", "", false, fileSystemKinds()[0].calls},
      {"over an older copy on FAT", "old", false, fileSystemKinds()[0].calls},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each copy reads the source, which gives it a new access time.
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.at("source.jpg").c_str(), times, 0), 0);
    const std::string target = folder.at("copy.jpg");
    ::unlink(target.c_str());
    ::unlink(folder.at("second.jpg").c_str());
    if (!c.target_before.empty()) {
      folder.write("copy.jpg", c.target_before);
      ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    }
    if (c.second_name) {
      ASSERT_EQ(::link(target.c_str(), folder.at("second.jpg").c_str()), 0);
    }
    PosixFileServices files(folder.root(), {}, {}, c.calls);
    ASSERT_TRUE(files.copyFile(folder.at("source.jpg"), target));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(folder.read("copy.jpg"), "picture");
  }
  ::umask(umask_before);
}

// --- What a replacement keeps of the file it replaces ------------------------------

std::optional<std::string> attribute(const std::string& path, const char* name) {
  char value[4096];
  const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
  if (n < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(n));
}

// A settings file and a copy target with an ACL entry for another user (its
// mask giving write) and a user.* attribute: the rewrite, by rename, keeps
// both, and the mode with them (the group gains nothing).
TEST(FilePublishingTest, ReplacementKeepsTheAclAndUserAttributes) {
  DiskFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.write("source.jpg", "new picture");
  for (const char* name : {"Rindova.ini", "copy.jpg"}) {
    SCOPED_TRACE(name);
    const std::string target = folder.at(name);
    folder.write(name, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string acl = "setfacl -m u:nobody:rw- '" + target + "' 2>/dev/null";
    if (std::system(acl.c_str()) != 0) GTEST_SKIP() << "no ACLs on " << folder.root();
    if (::lsetxattr(target.c_str(), "user.comment", "holiday", 7, 0) != 0)
      GTEST_SKIP() << "no user attributes on " << folder.root();
    const auto acl_before = attribute(target, "system.posix_acl_access");
    ASSERT_TRUE(acl_before.has_value());
    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    PosixFileServices files(folder.root());
    ASSERT_TRUE(std::string_view(name) == "copy.jpg"
                    ? files.copyFile(folder.at("source.jpg"), target)
                    : files.writeWholeFile(target, "new picture"));
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(folder.read(name), "new picture");
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename";
    EXPECT_EQ(attribute(target, "system.posix_acl_access"), acl_before);
    EXPECT_EQ(attribute(target, "user.comment"), "holiday");
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  }
}

// --- Stale temporary files -------------------------------------------------------

// Before a copy, the destination folder loses the program's own temporaries
// that a killed program left (its name form, the user's, no lock held), and
// keeps one that a running program is writing (locked) and every other file.
TEST(FilePublishingTest, CopyRemovesStaleTemporariesOnly) {
  DiskFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(fs::create_directory(folder.at("Out")));
  folder.write("source.jpg", "picture");
  const std::string stale = "Out/.rindova-4242-0123456789abcdef.tmp";
  const std::string held = "Out/.rindova-4343-fedcba9876543210.tmp";
  for (const std::string& name : {stale, held, std::string("Out/.rindova-notes.tmp"),
                                  std::string("Out/rindova-1-0123456789abcdef.tmp")}) {
    folder.write(name, "partial");
  }
  const int writer = ::open(folder.at(held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  PosixFileServices files(folder.root());
  ASSERT_TRUE(files.copyFile(folder.at("source.jpg"), folder.at("Out/copy.jpg")));
  EXPECT_EQ(folder.entries("Out"),
            (Names{".rindova-4343-fedcba9876543210.tmp", ".rindova-notes.tmp", "copy.jpg",
                   "rindova-1-0123456789abcdef.tmp"}));
  ::close(writer);
}

// A file being written is locked from its start, so that a cleaner in
// another program never removes it: the copy's own temporary (FAT: a named
// one) is held while the copy writes.
TEST(FilePublishingTest, TemporaryBeingWrittenIsLocked) {
  DiskFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.write("source.jpg", "picture");
  bool seen_locked = false;
  bool seen_any = false;
  NamingCalls calls = fileSystemKinds()[0].calls;  // named temporaries
  // The cleaner runs while the temporary exists: at the rename.
  static DiskFolder* watched = nullptr;
  static bool* locked = nullptr;
  static bool* any = nullptr;
  watched = &folder;
  locked = &seen_locked;
  any = &seen_any;
  calls.rename_no_replace = [](const char* from, const char* to) {
    *any = true;
    const int fd = ::open(from, O_RDONLY | O_CLOEXEC);
    *locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) ::close(fd);
    removeStaleTemporaries(watched->root());
    return systemNamingCalls().rename_no_replace(from, to);
  };
  PosixFileServices watching(folder.root(), {}, {}, calls);
  ASSERT_TRUE(watching.copyFile(folder.at("source.jpg"), folder.at("copy.jpg")));
  EXPECT_TRUE(seen_any);
  EXPECT_TRUE(seen_locked);
  EXPECT_EQ(folder.read("copy.jpg"), "picture");
  EXPECT_EQ(folder.entries(), (Names{"copy.jpg", "source.jpg"}));
}

}  // namespace
}  // namespace rindova

// One contract suite for every FileServices implementation, then the cases
// only a real file system (or only the in-memory one) can show.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/faulty_file_services.h"
#include "platform/fake/memory_file_services.h"
#include "platform/forwarding_file_services.h"
#include "platform/posix/posix_file_services.h"

namespace rindova {
namespace {

// --- Backends: the same set-up operations on both file systems -----------

class MemoryBackend {
 public:
  static constexpr bool kRealFileSystem = false;
  static constexpr const char* kName = "Memory";
  // Tests write straight below root(), so the folder is there from the start, as mkdtemp's folder
  // is for PosixBackend.
  MemoryBackend() : files_("/app") { files_.addFolder(root()); }
  FileServices& files() { return files_; }
  MemoryFileServices& memory() { return files_; }
  std::string root() const { return "/test"; }
  void makeFolder(const std::string& path) { files_.addFolder(path); }
  void makeFile(const std::string& path, const std::string& bytes) { files_.addFile(path, bytes); }
  void makeReadOnly(const std::string& path) { files_.setReadOnly(path); }
  void makeFileOfLength(const std::string& path, std::int64_t length) {
    files_.addFileOfLength(path, length);
  }
  // nullopt stands for no file and "" for an empty one. The checks compare the optional with a
  // string, so a missing file fails them too.
  std::optional<std::string> contentOf(const std::string& path) { return files_.content(path); }

 private:
  MemoryFileServices files_;
};

// Works in a new folder of its own for each fixture object, so what one test leaves on the disk
// never reaches the next. The set-up methods go round the services and use the system directly; a
// fault in the services cannot then hide in the set-up.
class PosixBackend {
 public:
  static constexpr bool kRealFileSystem = true;
  static constexpr const char* kName = "Posix";
  // "/app" is only the application folder the services are told. The tests' files lie below root_,
  // which has nothing to do with it.
  PosixBackend() : files_("/app") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rindova-files-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, hence the writable data(). On
    // failure root_ stays empty, which SetUp turns into a failed test and the destructor takes as
    // nothing to remove.
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~PosixBackend() {
    // Some tests end with a record file still open, such as the one on planted links; it is closed
    // before its folder is removed.
    files_.closeAll();
    if (root_.empty()) return;
    // Give back any permission a test took away, so the folder can go.
    std::error_code error;
    // The error_code forms are used throughout because an exception leaving a destructor would end
    // the whole test program. The loop body runs before increment() goes down into the entry, so a
    // folder left with mode 0 is opened up just in time to be entered.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      // chmod follows links, so for a link it would change the file the link names, or fail where
      // the link leads nowhere.
      if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(root_, error);
  }
  FileServices& files() { return files_; }
  PosixFileServices& posix() { return files_; }
  std::string root() const { return root_; }
  void makeFolder(const std::string& path) { std::filesystem::create_directories(path); }
  void makeFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes it:
    // the bytes are in the file before the next call. A file already there is cut to nothing
    // first.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The mode alone does not stop root from writing. Where the suite runs as root, the refusals the
  // contract expects for such a file have to come from the services themselves.
  void makeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }
  void makeFileOfLength(const std::string& path, std::int64_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT returns from this helper only. The test that called it is marked as failed
    // but runs on.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, length), 0);  // sparse: no disk blocks
    ::close(fd);
  }
  std::optional<std::string> contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  PosixFileServices files_;
  std::string root_;
};

// Runs one listing to its end and returns the names in the order given. The last listNext() it
// makes is the one that answered "", so the services are left past the end, where a further
// listNext() gives nullopt.
std::vector<std::string> listAll(FileServices& files, const std::string& pattern,
                                 bool include_folders) {
  std::vector<std::string> names;
  for (std::string name = files.listFirst(pattern, include_folders); !name.empty();) {
    names.push_back(name);
    const auto next = files.listNext();
    if (!next) {
      // ASSERT and FAIL need a function returning void, so the failure is only recorded here. The
      // names gathered so far are returned, and the caller's comparison shows how far the listing
      // came.
      ADD_FAILURE() << "listNext failed before the end";
      break;
    }
    name = *next;
  }
  return names;
}

// Takes a copy, so the caller's order stays. The order is that of the bytes: "." and ".." come
// first, then capitals, then small letters, which is why the expected lists read ".", "..", "Sub",
// "a.jpg".
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

// The contract's fixture. GoogleTest makes a new object for each test, and with it a new backend.
// The tests below are templates over Backend, so the base class is a dependent one and its members
// must be reached through this->.
template <typename Backend>
class FileServicesContractTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with paths such as
  // "/a.jpg" when the temporary folder could not be made.
  void SetUp() override { ASSERT_FALSE(backend_.root().empty()); }
  FileServices& files() { return backend_.files(); }
  // at() names one entry, while folder() ends in a separator. To listFirst() the difference
  // matters: "Sub/" asks for what is in the folder, "Sub" for the entry itself.
  std::string at(const std::string& name) const { return backend_.root() + "/" + name; }
  std::string folder() const { return backend_.root() + "/"; }

  // a.jpg (5 bytes), b.gif, .hidden, Sub/ with c.bmp, .hdir/
  void makeSampleTree() {
    // The five bytes here and the empty b.gif are what the length checks expect. The hidden file
    // and folder are there to be missing from the listings.
    backend_.makeFile(at("a.jpg"), "12345");
    backend_.makeFile(at("b.gif"), "");
    backend_.makeFile(at(".hidden"), "x");
    backend_.makeFolder(at("Sub"));
    backend_.makeFile(at("Sub/c.bmp"), "c");
    backend_.makeFolder(at(".hdir"));
  }

  Backend backend_;
};

// The memory files through ForwardingFileServices: the contract holds through
// the wrapper, so a wrapper built on it changes only what it overrides.
class ForwardedMemoryBackend : public MemoryBackend {
 public:
  static constexpr const char* kName = "ForwardedMemory";
  // Hides the base's files() and does not override it: TYPED_TEST bodies see the backend's exact
  // type, so their calls go through the wrapper, while makeFile() and contentOf() still reach the
  // memory files directly.
  FileServices& files() { return forwarding_; }

 private:
  // The base part is built before this member, so the reference it takes is to a finished object.
  // The MemoryBackend:: is needed: plain files() would hand the wrapper a reference to itself.
  ForwardingFileServices forwarding_{MemoryBackend::files()};
};

using Backends = ::testing::Types<MemoryBackend, PosixBackend, ForwardedMemoryBackend>;
// GoogleTest calls GetName<T>() for each type of the list, so a failure is reported under the
// backend's name instead of its index.
class BackendNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return T::kName;
  }
};
// Each TYPED_TEST below runs once for every type in Backends. A new implementation joins the
// contract by a backend with the same set-up methods, added to that list.
TYPED_TEST_SUITE(FileServicesContractTest, Backends, BackendNames);

// --- Listing -----------------------------------------------------------------

TYPED_TEST(FileServicesContractTest, ListsFolderWithDotEntriesAndHidesDotNames) {
  this->makeSampleTree();
  // Asking for folders adds "." and ".." as well as Sub. The dot names .hidden and .hdir are
  // missing from both answers. The names are sorted because the contract promises no order.
  EXPECT_EQ(sorted(listAll(this->files(), this->folder(), true)),
            (Names{".", "..", "Sub", "a.jpg", "b.gif"}));
  EXPECT_EQ(sorted(listAll(this->files(), this->folder(), false)), (Names{"a.jpg", "b.gif"}));
  EXPECT_EQ(listAll(this->files(), this->at("Sub/"), false), (Names{"c.bmp"}));
}

TYPED_TEST(FileServicesContractTest, ListNextFailsAfterTheEndAndWithoutListing) {
  EXPECT_EQ(this->files().listNext(), std::nullopt) << "no listing started";
  this->makeSampleTree();
  EXPECT_EQ(this->files().listFirst(this->at("Sub/"), false), "c.bmp");
  // The end is told once, by an empty name. After that the call fails with nullopt, so a caller
  // that reads on past the end can tell it from a listing that has just finished.
  EXPECT_EQ(this->files().listNext(), "");
  EXPECT_EQ(this->files().listNext(), std::nullopt);
  EXPECT_EQ(this->files().listNext(), std::nullopt);
  // An empty first answer is the end too.
  EXPECT_EQ(this->files().listFirst(this->at("nothing/"), true), "");
  EXPECT_EQ(this->files().listNext(), std::nullopt);
}

// The walks list through a buffer of their own: the same names as listNext,
// the buffer's earlier name overwritten, and the same failures.
TYPED_TEST(FileServicesContractTest, ListNextIntoGivesWhatListNextGives) {
  this->makeSampleTree();
  // The buffer starts with a long name so that the short ones written into it later show whether
  // the old content was replaced whole, with no tail left.
  std::string name = "a name longer than the small-string buffer of std::string";
  EXPECT_FALSE(this->files().listNextInto(name)) << "no listing started";
  Names into;
  for (name = this->files().listFirst(this->folder(), true); !name.empty();) {
    into.push_back(name);
    ASSERT_TRUE(this->files().listNextInto(name));
  }
  // Compared without sorting: two listings of a folder that did not change in between must also
  // agree on the order.
  EXPECT_EQ(into, listAll(this->files(), this->folder(), true));
  EXPECT_EQ(this->files().listFirst(this->at("Sub/"), false), "c.bmp");
  ASSERT_TRUE(this->files().listNextInto(name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(this->files().listNextInto(name));
  // One named entry: its name, then the end, then the failure.
  EXPECT_EQ(this->files().listFirst(this->at("a.jpg"), false), "a.jpg");
  ASSERT_TRUE(this->files().listNextInto(name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(this->files().listNextInto(name));
}

TYPED_TEST(FileServicesContractTest, ListFirstAbandonsTheListingInProgress) {
  this->makeSampleTree();
  this->backend_.makeFile(this->at("Sub/d.bmp"), "d");
  // Takes one name only and leaves the rest of this listing unread. The second listFirst() must
  // drop it, so neither the names below nor the end may come from the first folder.
  EXPECT_FALSE(this->files().listFirst(this->folder(), true).empty());
  Names rest;
  // value_or("") lets a failure end the loop just as the end does. A listing that broke off early
  // would then show in the comparison of the names.
  for (std::string name = this->files().listFirst(this->at("Sub/"), false); !name.empty();
       name = this->files().listNext().value_or("")) {
    rest.push_back(name);
  }
  EXPECT_EQ(sorted(rest), (Names{"c.bmp", "d.bmp"}));
  EXPECT_EQ(this->files().listNext(), std::nullopt);
}

TYPED_TEST(FileServicesContractTest, PatternNamingOneEntry) {
  this->makeSampleTree();
  // "Sub" is found only when folders are asked for, a hidden name not even when it is named
  // outright, and a file with a separator after it is no folder to list. The empty pattern matches
  // nothing.
  const struct {
    std::string pattern;
    bool include_folders;
    std::string first;
  } cases[] = {
      {this->at("a.jpg"), false, "a.jpg"}, {this->at("Sub/c.bmp"), false, "c.bmp"},
      {this->at("Sub"), false, ""},        {this->at("Sub"), true, "Sub"},
      {this->at(".hidden"), false, ""},    {this->at("missing.jpg"), false, ""},
      {this->at("a.jpg/"), true, ""},      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(this->files().listFirst(c.pattern, c.include_folders), c.first) << c.pattern;
    // A name found is followed by the end and then by the failure. An empty first answer is the
    // end already, so there the very next listNext() must fail.
    if (!c.first.empty()) {
      EXPECT_EQ(this->files().listNext(), "") << c.pattern;
    }
    EXPECT_EQ(this->files().listNext(), std::nullopt) << c.pattern;
  }
}

TYPED_TEST(FileServicesContractTest, AttributesOfListedEntries) {
  this->makeSampleTree();
  // Asked while the listing runs, as the walk asks.
  for (std::string name = this->files().listFirst(this->folder(), true); !name.empty();
       name = this->files().listNext().value_or("")) {
    // These queries come between two steps of the listing and must not disturb it. "." and ".."
    // are asked about too, as paths like root/. and root/.., and count as folders.
    const auto word = this->files().attributes(this->folder() + name);
    ASSERT_TRUE(word.has_value()) << name;
    const bool folder = name == "." || name == ".." || name == "Sub";
    EXPECT_EQ((*word & kFolderAttribute) != 0, folder) << name;
    // Only what is no folder has a length, so the two answers must always be opposite.
    EXPECT_EQ(this->files().length(this->folder() + name).has_value(), !folder) << name;
  }
}

TYPED_TEST(FileServicesContractTest, AttributesAndLength) {
  this->makeSampleTree();
  // The two value_or() defaults are chosen against each other: a missing answer becomes 0 where
  // the folder bit is expected and the folder bit where 0 is expected. Either way nullopt fails
  // the check.
  EXPECT_EQ(this->files().attributes(this->at("Sub")).value_or(0) & kFolderAttribute,
            kFolderAttribute);
  EXPECT_EQ(
      this->files().attributes(this->at("a.jpg")).value_or(kFolderAttribute) & kFolderAttribute,
      0u);
  EXPECT_EQ(this->files().attributes(this->at("missing")), std::nullopt);
  // A file used as if it were a folder on the way to something is the same to the caller as a
  // missing entry.
  EXPECT_EQ(this->files().attributes(this->at("a.jpg/x")), std::nullopt);
  EXPECT_EQ(this->files().length(this->at("a.jpg")), 5);
  EXPECT_EQ(this->files().length(this->at("b.gif")), 0);
  EXPECT_EQ(this->files().length(this->at("Sub")), std::nullopt);
  EXPECT_EQ(this->files().length(this->at("missing")), std::nullopt);
}

TYPED_TEST(FileServicesContractTest, LengthBeyondTwoGibibytes) {
  // 5 GiB and 7 bytes, 5368709127. Kept in 32 bits it would come out as 1073741831, a believable
  // length, so the check needs a value whose lower half is not just zero.
  const std::int64_t length = (std::int64_t{5} << 30) + 7;
  this->backend_.makeFileOfLength(this->at("big.jpg"), length);
  EXPECT_EQ(this->files().length(this->at("big.jpg")), length);
  EXPECT_TRUE(this->files().canOpenForReading(this->at("big.jpg")));
}

TYPED_TEST(FileServicesContractTest, CanOpenForReading) {
  this->makeSampleTree();
  EXPECT_TRUE(this->files().canOpenForReading(this->at("a.jpg")));
  EXPECT_TRUE(this->files().canOpenForReading(this->at("b.gif")));
  EXPECT_FALSE(this->files().canOpenForReading(this->at("Sub")));
  // With the separator the path asks for the same folder and must be refused in the same way.
  EXPECT_FALSE(this->files().canOpenForReading(this->at("Sub/")));
  EXPECT_FALSE(this->files().canOpenForReading(this->at("missing.jpg")));
  EXPECT_FALSE(this->files().canOpenForReading(""));
}

// Paths no file has: every operation fails and none crashes.
TYPED_TEST(FileServicesContractTest, HostilePathsFail) {
  this->makeSampleTree();
  // Empty, longer than the 4096 bytes Linux takes for a path, one name longer than the usual 255,
  // bytes that are not UTF-8 and name no file here, and two with a NUL. A C call reads a path only
  // up to the NUL, so "a.jpg\0x" would reach the real a.jpg if it were passed on unchecked.
  const std::vector<std::string> paths = {
      "",
      std::string(5000, 'a'),
      this->folder() + std::string(300, 'n') + ".jpg",
      this->folder() + "\xFF\xFE.jpg",
      this->at("a.jpg") + std::string(1, '\0') + "x",
      std::string("\0", 1),
  };
  FileServices& files = this->files();
  for (const std::string& path : paths) {
    // PrintToString writes the NUL and the odd bytes as escapes, and the cut keeps the 5000-byte
    // path from filling the report.
    SCOPED_TRACE(testing::PrintToString(path.substr(0, 40)));
    EXPECT_EQ(files.listFirst(path, true), "");
    // For the empty path the added separator would make "/", a folder that does exist.
    if (!path.empty()) {
      EXPECT_EQ(files.listFirst(path + "/", true), "");
    }
    EXPECT_EQ(files.attributes(path), std::nullopt);
    EXPECT_EQ(files.length(path), std::nullopt);
    EXPECT_FALSE(files.canOpenForReading(path));
    EXPECT_FALSE(files.copyFile(path, this->at("copy.jpg")));
    EXPECT_FALSE(files.deleteFile(path));
    EXPECT_EQ(files.readWholeFile(path, 1 << 20), std::nullopt);
    // As targets only those paths are tried that no file system call can take. The name with
    // \xFF\xFE is left out because a file of that name can be created, as a later test does.
    if (path.find('\0') != std::string::npos || path.size() > 4096) {
      EXPECT_FALSE(files.copyFile(this->at("a.jpg"), path));
      // An absent record file is created on opening, so a path cut at its NUL would not simply
      // fail here: it would open a.jpg as a list.
      EXPECT_FALSE(files.openRecordFile(1, path, 255));
      EXPECT_FALSE(files.writeWholeFile(path, "x"));
    }
  }
  // The NUL path must not have reached a.jpg.
  EXPECT_EQ(this->backend_.contentOf(this->at("a.jpg")), "12345");
}

// --- Copy and delete -----------------------------------------------------------

TYPED_TEST(FileServicesContractTest, CopyCreatesAndReplaces) {
  this->makeSampleTree();
  this->backend_.makeFolder(this->at("Out"));
  ASSERT_TRUE(this->files().copyFile(this->at("a.jpg"), this->at("Out/a.jpg")));
  EXPECT_EQ(this->backend_.contentOf(this->at("Out/a.jpg")), "12345");
  // The old content is 25 bytes and the new one 5. A copy that wrote over the file without cutting
  // it would leave 20 old bytes behind the new ones.
  this->backend_.makeFile(this->at("Out/old.jpg"), "a much longer old content");
  ASSERT_TRUE(this->files().copyFile(this->at("a.jpg"), this->at("Out/old.jpg")));
  EXPECT_EQ(this->backend_.contentOf(this->at("Out/old.jpg")), "12345");
  EXPECT_EQ(this->backend_.contentOf(this->at("a.jpg")), "12345");
}

TYPED_TEST(FileServicesContractTest, RefusedCopiesLeaveBothFilesIntact) {
  this->makeSampleTree();
  this->backend_.makeFile(this->at("locked.jpg"), "locked");
  this->backend_.makeReadOnly(this->at("locked.jpg"));
  // The first three rows name one file in two ways, and a copy that emptied its target first would
  // lose the picture. The spelling with Sub/../ needs the folder Sub to exist, which the sample
  // tree provides.
  const struct {
    const char* label;
    std::string source;
    std::string target;
  } cases[] = {
      {"same path", this->at("a.jpg"), this->at("a.jpg")},
      {"same file, other spelling", this->at("a.jpg"), this->folder() + "./Sub/../a.jpg"},
      {"same file, doubled separator", this->at("a.jpg"), this->folder() + "/a.jpg"},
      {"read-only target", this->at("a.jpg"), this->at("locked.jpg")},
      {"missing target folder", this->at("a.jpg"), this->at("Nowhere/a.jpg")},
      {"target is a folder", this->at("a.jpg"), this->at("Sub")},
      {"missing source", this->at("missing.jpg"), this->at("Sub/m.jpg")},
      {"source is a folder", this->at("Sub"), this->at("Sub2")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(this->files().copyFile(c.source, c.target)) << c.label;
  }
  EXPECT_EQ(this->backend_.contentOf(this->at("a.jpg")), "12345");
  EXPECT_EQ(this->backend_.contentOf(this->at("locked.jpg")), "locked");
  // A refused copy must not have made its target either, nor a folder for it.
  EXPECT_FALSE(this->files().canOpenForReading(this->at("Nowhere/a.jpg")));
  EXPECT_FALSE(this->files().canOpenForReading(this->at("Sub/m.jpg")));
  EXPECT_FALSE(this->files().attributes(this->at("Sub2")).has_value());
  // Nothing left behind by the refused copies.
  EXPECT_EQ(sorted(listAll(this->files(), this->folder(), true)),
            (Names{".", "..", "Sub", "a.jpg", "b.gif", "locked.jpg"}));
}

TYPED_TEST(FileServicesContractTest, DeleteRemovesFilesOnly) {
  this->makeSampleTree();
  EXPECT_TRUE(this->files().deleteFile(this->at("a.jpg")));
  EXPECT_FALSE(this->files().canOpenForReading(this->at("a.jpg")));
  EXPECT_FALSE(this->files().deleteFile(this->at("a.jpg")));
  // Refused though Sub is there. The call removes files only, so a folder handed to it by mistake
  // keeps its contents.
  EXPECT_FALSE(this->files().deleteFile(this->at("Sub")));
  EXPECT_TRUE(this->files().attributes(this->at("Sub")).has_value());
}

// --- Record files ----------------------------------------------------------------

// Records written together land each at its place, across the pages of the
// file and after records written one by one; a length that is not a whole
// number of records writes nothing.
TYPED_TEST(FileServicesContractTest, RecordsWrittenTogetherLieAtTheirPlaces) {
  FileServices& files = this->files();
  ASSERT_TRUE(files.openRecordFile(1, this->at("list.pth"), 255));
  // Each record carries its own number and is padded with blanks to the full 255 bytes, so a
  // record that landed one place off would be seen.
  const auto record = [](int n) {
    std::string bytes = "/photos/" + std::to_string(n) + ".jpg";
    bytes.resize(255, ' ');
    return bytes;
  };
  ASSERT_TRUE(files.writeRecord(1, 1, record(1)));
  std::string together;
  // 69 records, 17595 bytes, in one string. 255 does not divide 4096, so records lie across the
  // page borders.
  for (int n = 2; n <= 70; ++n) together += record(n);  // past four pages of 4 KB
  // The number given is the place of the first record; the following ones go to places 3, 4 and so
  // on up to 70.
  ASSERT_TRUE(files.writeRecord(1, 2, together));
  ASSERT_TRUE(files.writeRecord(1, 71, record(71) + record(72)));
  EXPECT_EQ(files.openFileLength(1), 72 * 255);
  for (int n = 1; n <= 72; ++n) ASSERT_EQ(files.readRecord(1, n), record(n)) << n;
  // 256 bytes are one record and one byte over. The whole call is refused, so not even the
  // complete record in it is written, and an empty string counts as nothing to write and fails
  // too.
  EXPECT_FALSE(files.writeRecord(1, 73, record(73) + "x"));
  EXPECT_FALSE(files.writeRecord(1, 73, ""));
  EXPECT_EQ(files.openFileLength(1), 72 * 255);
}

TYPED_TEST(FileServicesContractTest, RecordsLieAtTheirPlaces) {
  FileServices& files = this->files();
  const std::string path = this->at("list.pth");
  const std::string one(255, '1'), three(255, '3');
  ASSERT_TRUE(files.openRecordFile(1, path, 255));
  EXPECT_EQ(files.openFileLength(1), 0);
  ASSERT_TRUE(files.writeRecord(1, 1, one));
  // Record n starts at byte (n - 1) * 255, so this one goes to 510 and the file becomes 765 bytes
  // long. Place 2, bytes 255 to 509, was never written and reads as zero bytes.
  ASSERT_TRUE(files.writeRecord(1, 3, three));
  EXPECT_EQ(files.openFileLength(1), 3 * 255);
  EXPECT_EQ(files.readRecord(1, 1), one);
  EXPECT_EQ(files.readRecord(1, 2), std::string(255, '\0'));
  EXPECT_EQ(files.readRecord(1, 3), three);
  // Places are counted from 1. One past the last record fails and so does 0, for reading as for
  // writing.
  EXPECT_EQ(files.readRecord(1, 4), std::nullopt);
  EXPECT_EQ(files.readRecord(1, 0), std::nullopt);
  EXPECT_FALSE(files.writeRecord(1, 0, one));
  EXPECT_FALSE(files.writeRecord(1, 2, "short"));
  EXPECT_FALSE(files.writeRecord(2, 1, one)) << "number not open";
  EXPECT_EQ(files.readRecord(2, 1), std::nullopt);
  // An open number is not quietly given to another file; it has to be closed first.
  EXPECT_FALSE(files.openRecordFile(1, this->at("other.pth"), 255)) << "number in use";
  // Closes the files and frees their numbers: after this, number 1 answers as if it had never been
  // opened.
  files.closeAll();
  EXPECT_EQ(files.readRecord(1, 1), std::nullopt);
  EXPECT_EQ(files.openFileLength(1), std::nullopt);

  auto content = this->backend_.contentOf(path);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(content->size(), 765u);
  EXPECT_EQ(content->substr(510), three);

  // Reopening keeps the records.
  ASSERT_TRUE(files.openRecordFile(1, path, 255));
  EXPECT_EQ(files.openFileLength(1), 765);
  EXPECT_EQ(files.readRecord(1, 3), three);
  files.closeAll();
}

TYPED_TEST(FileServicesContractTest, TrailingPartialRecordIsNotARecord) {
  this->backend_.makeFile(this->at("list.pth"), std::string(255 + 100, 'x'));
  ASSERT_TRUE(this->files().openRecordFile(1, this->at("list.pth"), 255));
  // openFileLength() counts bytes and not records, so it gives 255 + 100. Record 2 would need the
  // bytes up to 509 and is refused, not handed out short.
  EXPECT_EQ(this->files().openFileLength(1), 355);
  EXPECT_TRUE(this->files().readRecord(1, 1).has_value());
  EXPECT_EQ(this->files().readRecord(1, 2), std::nullopt);
  this->files().closeAll();
}

TYPED_TEST(FileServicesContractTest, RecordFileRefusals) {
  this->makeSampleTree();
  this->backend_.makeFile(this->at("locked.pth"), "x");
  this->backend_.makeReadOnly(this->at("locked.pth"));
  FileServices& files = this->files();
  EXPECT_FALSE(files.openRecordFile(1, this->at("Sub"), 255));
  EXPECT_FALSE(files.openRecordFile(1, this->at("Nowhere/list.pth"), 255));
  EXPECT_FALSE(files.openRecordFile(1, this->at("locked.pth"), 255));
  // File numbers start at 1 as well, and a record length of 0 would put all records at one place.
  EXPECT_FALSE(files.openRecordFile(0, this->at("list.pth"), 255));
  EXPECT_FALSE(files.openRecordFile(1, this->at("list.pth"), 0));
  // openRecordFile() creates what is absent, so the two refusals just above must come before the
  // file is made.
  EXPECT_FALSE(files.canOpenForReading(this->at("list.pth")));
  EXPECT_TRUE(files.openRecordFile(7, this->at("list.pth"), 255)) << "numbers are free again";
  files.closeAll();
}

// A list the user may read but not write (0444, also for root) opens for
// reading: its records read, no write reaches it.  Reading never creates.
TYPED_TEST(FileServicesContractTest, ReadOnlyRecordFileOpensForReading) {
  FileServices& files = this->files();
  const std::string one(255, '1'), two(255, '2');
  this->backend_.makeFile(this->at("locked.pth"), one + two);
  this->backend_.makeReadOnly(this->at("locked.pth"));
  this->backend_.makeFile(this->at("open.pth"), one);
  this->makeSampleTree();
  // The writable file shows that the way of opening counts and not the file's mode: it too takes
  // no write through a number opened for reading.
  const struct {
    const char* name;
    std::string path;
    bool opens;
  } cases[] = {
      {"read-only file", this->at("locked.pth"), true},
      {"writable file", this->at("open.pth"), true},
      {"absent file", this->at("absent.pth"), false},
      {"folder", this->at("Sub"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(files.openRecordFileForReading(1, c.path, 255), c.opens);
    if (c.opens) {
      EXPECT_EQ(files.readRecord(1, 1), one);
      // One write would change a record that is there, the next would add one behind the end. Both
      // must fail, also for the file whose mode would allow them.
      EXPECT_FALSE(files.writeRecord(1, 1, two)) << "opened for reading only";
      EXPECT_FALSE(files.writeRecord(1, 3, two));
      EXPECT_FALSE(files.openRecordFileForReading(1, c.path, 255)) << "number in use";
    }
    // Each round uses number 1, so it has to be freed here. After a refused opening there is
    // nothing to close.
    files.closeAll();
  }
  EXPECT_FALSE(files.canOpenForReading(this->at("absent.pth"))) << "reading created a file";
  EXPECT_EQ(this->backend_.contentOf(this->at("locked.pth")), one + two);
  EXPECT_EQ(this->backend_.contentOf(this->at("open.pth")), one);
}

// A writer's new list replaces the file there with an empty one; a number
// that read the old file goes on reading it.  Refused where no file can be
// made, changing nothing.
TYPED_TEST(FileServicesContractTest, StartedRecordFileReplacesTheOldOne) {
  using Started = FileServices::StartedRecordFile;
  FileServices& files = this->files();
  const std::string list = this->at("list.pth");
  const std::string old_record(255, 'o'), new_record(255, 'n');
  // Two old records against one new: record 2 exists only in the old file, so reading it later
  // proves which file number 2 has.
  this->backend_.makeFile(list, old_record + old_record);
  this->backend_.makeReadOnly(list);  // a read-only list is replaced too
  // Opened before the replacement, which must then put a new file under the name and leave this
  // one as it is. Emptying the file in place would take the records from under the reader.
  ASSERT_TRUE(files.openRecordFileForReading(2, list, 255));
  ASSERT_EQ(files.startRecordFile(1, list, 255), Started::kStarted);
  EXPECT_EQ(files.openFileLength(1), 0);
  ASSERT_TRUE(files.writeRecord(1, 1, new_record));
  EXPECT_EQ(files.readRecord(2, 2), old_record) << "the old file is still read";
  // Both numbers were opened by the same path but are on different files by now, which the stamps
  // must show.
  EXPECT_NE(files.openFileStamp(1), files.openFileStamp(2));
  EXPECT_EQ(files.startRecordFile(1, this->at("other.pth"), 255), Started::kFailed)
      << "number in use";
  files.closeAll();
  // One record and no remainder of the old two: the new file started from nothing.
  EXPECT_EQ(this->backend_.contentOf(list), new_record);

  this->makeSampleTree();
  EXPECT_EQ(files.startRecordFile(1, this->at("Sub"), 255), Started::kFailed);
  EXPECT_EQ(files.startRecordFile(1, this->at("Nowhere/list.pth"), 255), Started::kFailed);
  // The refused start on the folder Sub must not have cleared it away to make room for a list.
  EXPECT_TRUE(this->backend_.contentOf(this->at("Sub/c.bmp")).has_value());
}

// Entries of any length at byte offsets: written at once, read back exactly.
TYPED_TEST(FileServicesContractTest, BytesAtOffsets) {
  FileServices& files = this->files();
  const std::string path = this->at("long.lpth");
  // With a record length of 1 the file serves as plain bytes. writeBytes() and readBytes() count
  // offsets from 0, unlike the record numbers.
  ASSERT_TRUE(files.openRecordFile(2, path, 1));
  ASSERT_TRUE(files.writeBytes(2, 0, "first"));
  ASSERT_TRUE(files.writeBytes(2, 5, std::string(600, 'x')));
  EXPECT_FALSE(files.writeBytes(2, -1, "x"));
  EXPECT_FALSE(files.writeBytes(3, 0, "x")) << "number not open";
  EXPECT_EQ(files.readBytes(2, 0, 5), "first");
  EXPECT_EQ(files.readBytes(2, 5, 600), std::string(600, 'x'));
  // The file has 605 bytes and this asks for 600 to 609. Five of them exist, but the answer is
  // nullopt and not a shorter string.
  EXPECT_EQ(files.readBytes(2, 600, 10), std::nullopt) << "beyond the end";
  EXPECT_EQ(files.readBytes(2, -1, 1), std::nullopt);
  files.closeAll();
  EXPECT_EQ(this->backend_.contentOf(path), "first" + std::string(600, 'x'));
  ASSERT_TRUE(files.openRecordFileForReading(2, path, 1));
  EXPECT_FALSE(files.writeBytes(2, 0, "x")) << "opened for reading only";
  // Bytes 2 to 4 of "first". An offset inside an entry is as good as one at its start.
  EXPECT_EQ(files.readBytes(2, 2, 3), "rst");
  files.closeAll();
}

// The stamp of an open record file changes with every write and differs
// between files; reopened unchanged, a file gives the same stamp.
TYPED_TEST(FileServicesContractTest, StampsTellVersionsOfAFileApart) {
  FileServices& files = this->files();
  const std::string list = this->at("list.pth");
  ASSERT_TRUE(files.openRecordFile(1, list, 4));
  ASSERT_TRUE(files.writeRecord(1, 1, "abcd"));
  // Taken after the write and while the file is still open. It must hold beyond closeAll(), or a
  // reader could not recognise the file when it comes back.
  const auto first = files.openFileStamp(1);
  ASSERT_TRUE(first.has_value());
  files.closeAll();
  ASSERT_TRUE(files.openRecordFileForReading(1, list, 4));
  EXPECT_EQ(files.openFileStamp(1), first) << "unchanged";
  files.closeAll();
  ASSERT_TRUE(files.openRecordFile(1, list, 4));
  ASSERT_TRUE(files.writeRecord(1, 2, "efgh"));
  EXPECT_NE(files.openFileStamp(1), first) << "written since";
  EXPECT_EQ(files.openFileStamp(2), std::nullopt);
  files.closeAll();
}

TYPED_TEST(FileServicesContractTest, OpenRecordFileOutlivesDeletion) {
  FileServices& files = this->files();
  ASSERT_TRUE(files.openRecordFile(1, this->at("list.pth"), 4));
  ASSERT_TRUE(files.writeRecord(1, 1, "abcd"));
  // Deleting takes away the name only. The open number goes on with the file behind it, for writes
  // and reads alike, until it is closed; the path no longer leads there.
  ASSERT_TRUE(files.deleteFile(this->at("list.pth")));
  EXPECT_TRUE(files.writeRecord(1, 2, "efgh"));
  EXPECT_EQ(files.readRecord(1, 2), "efgh");
  EXPECT_FALSE(files.canOpenForReading(this->at("list.pth")));
  files.closeAll();
}

// --- Whole files -----------------------------------------------------------------

TYPED_TEST(FileServicesContractTest, WholeFiles) {
  FileServices& files = this->files();
  const std::string path = this->at("Rindova.ini");
  EXPECT_EQ(files.readWholeFile(path, 100), std::nullopt);
  ASSERT_TRUE(files.writeWholeFile(path, "[Section]\r\nA=1\r\n"));
  EXPECT_EQ(files.readWholeFile(path, 100), "[Section]\r\nA=1\r\n");
  // The text has 16 bytes and the limit is the largest size still accepted. One less gives nullopt
  // and not the first 15 bytes, so a caller never works on part of a file.
  EXPECT_EQ(files.readWholeFile(path, 16), "[Section]\r\nA=1\r\n");
  EXPECT_EQ(files.readWholeFile(path, 15), std::nullopt) << "over the limit";
  ASSERT_TRUE(files.writeWholeFile(path, "x"));
  EXPECT_EQ(files.readWholeFile(path, 100), "x");
  ASSERT_TRUE(files.writeWholeFile(path, ""));
  // An existing empty file gives "", an absent one gives nullopt as in the first check.
  EXPECT_EQ(files.readWholeFile(path, 100), "");
  EXPECT_FALSE(files.writeWholeFile(this->at("Nowhere/Rindova.ini"), "x"));
  this->backend_.makeFolder(this->at("Sub"));
  EXPECT_FALSE(files.writeWholeFile(this->at("Sub"), "x"));
  EXPECT_EQ(files.readWholeFile(this->at("Sub"), 100), std::nullopt);
  this->backend_.makeReadOnly(path);
  // A file made read-only keeps its content. That has to be refused explicitly, since a rename
  // over it needs rights on the folder only and would succeed.
  EXPECT_FALSE(files.writeWholeFile(path, "y"));
  EXPECT_EQ(files.readWholeFile(path, 100), "");
  // No temporary file stays behind.
  EXPECT_EQ(sorted(listAll(files, this->folder(), false)), (Names{"Rindova.ini"}));
}

// --- Only the real file system -------------------------------------------------------

class PosixFileServicesTest : public FileServicesContractTest<PosixBackend> {
 protected:
  // at() under the name these tests use. This class is no template, so its tests reach the members
  // without this->.
  std::string path(const std::string& name) const { return at(name); }
  PosixFileServices& posix() { return backend_.posix(); }
};

TEST_F(PosixFileServicesTest, SpecialEntriesAreNeverListedNorOpened) {
  makeSampleTree();
  // Opening a FIFO in the ordinary way waits for the other end. If one of the operations below did
  // that, the test would hang and not fail.
  ASSERT_EQ(::mkfifo(path("x.jpg").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("a.jpg", path("link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("Sub", path("linkdir").c_str()), 0);
  ASSERT_EQ(::symlink("gone.jpg", path("dangling.jpg").c_str()), 0);
  // The two links name each other, so following them never arrives and the system gives up with an
  // error.
  ASSERT_EQ(::symlink("loop2.jpg", path("loop1.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("loop1.jpg", path("loop2.jpg").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = path("s.jpg");
  // sun_path is a short fixed array. The path must be smaller than it, so that a zero byte from
  // the initialisation is left to end the string.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  // bind() is what makes the entry s.jpg in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // Of the links only the one to a regular file is listed. linkdir is left out although it leads
  // to a folder, so a walk cannot be led round in a circle by a link.
  EXPECT_EQ(sorted(listAll(files(), folder(), true)),
            (Names{".", "..", "Sub", "a.jpg", "b.gif", "link.jpg"}));
  for (const char* name : {"x.jpg", "s.jpg", "dangling.jpg", "loop1.jpg", "linkdir"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files().listFirst(path(name), true), "");
    EXPECT_FALSE(files().canOpenForReading(path(name)));
    EXPECT_EQ(files().length(path(name)), std::nullopt);
    EXPECT_FALSE(files().copyFile(path(name), path("copy.jpg")));
    EXPECT_EQ(files().readWholeFile(path(name), 1000), std::nullopt);
    // A dangling link is opened by creating the file it names.
    if (std::string(name) != "dangling.jpg") {
      EXPECT_FALSE(files().openRecordFile(1, path(name), 255));
    }
    // The entry itself resolves, and is no folder.
    EXPECT_EQ(files().attributes(path(name)), 0u);
  }
  EXPECT_FALSE(files().copyFile(path("a.jpg"), path("x.jpg"))) << "never writes into a FIFO";
  EXPECT_EQ(files().listFirst(path("link.jpg"), false), "link.jpg");
  // The length is that of the file behind the link, the five bytes of a.jpg, and not the length of
  // the link's text.
  EXPECT_EQ(files().length(path("link.jpg")), 5);
  EXPECT_TRUE(files().canOpenForReading(path("link.jpg")));
  ::close(sock);
}

// A walk goes below a folder it listed without subfolders (one made after
// that listing) only while the folder is still the one it listed, also once
// the trail's bound has closed it.
TEST_F(PosixFileServicesTest, WalkGoesBelowAFolderListedWithoutSubfoldersOnlyWhileItIsThatOne) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "the same");
    // Each round has its own tree, so nothing made or renamed in one is met by the other.
    const std::string tree = replaced ? "R" : "S";
    backend_.makeFolder(path(tree + "/A"));
    backend_.makeFile(path(tree + "/A/a.jpg"), "a");
    files().beginWalk();
    listAll(files(), path(tree + "/"), true);
    // A has no subfolder at this moment. What is made in it later is exactly what this listing
    // could not know.
    EXPECT_EQ(sorted(listAll(files(), path(tree + "/A/"), true)), (Names{".", "..", "a.jpg"}));
    // Deeper than the trail keeps open: the tree's folder and A are closed.
    std::string deep = tree + "/A";
    // Two levels more than the trail holds descriptors for, so the folders at its start have been
    // let go. Each level is made just before it is listed.
    for (std::size_t level = 0; level < kTrailDescriptors + 2; ++level) {
      deep += "/D";
      backend_.makeFolder(path(deep));
      listAll(files(), path(deep + "/"), true);
    }
    // Moves the folder that was listed out of the way. makeFolder() then creates A anew together
    // with X, so the path reads the same while the folder behind it is another.
    if (replaced) std::filesystem::rename(path(tree + "/A"), path(tree + "/Old"));
    backend_.makeFolder(path(tree + "/A/X"));
    backend_.makeFile(path(tree + "/A/X/x.jpg"), "x");
    // With the same A the new subfolder is listed. With another A in its place the listing must
    // come back empty, although the path exists and holds x.jpg.
    const Names below = sorted(listAll(files(), path(tree + "/A/X/"), true));
    files().endWalk();
    EXPECT_EQ(below, replaced ? Names{} : (Names{".", "..", "x.jpg"}));
  }
}

TEST_F(PosixFileServicesTest, UnreadableFolderListsEmpty) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  makeSampleTree();
  ASSERT_EQ(::chmod(path("Sub").c_str(), 0), 0);
  // A folder that cannot be opened looks like the end of a listing at once, and the next step
  // fails as it does after any end. PosixBackend's destructor gives the mode back.
  EXPECT_EQ(files().listFirst(path("Sub/"), true), "");
  EXPECT_EQ(files().listNext(), std::nullopt);
}

TEST_F(PosixFileServicesTest, NamesThatAreNotUtf8AreCarriedAsBytes) {
  const std::string name = "\xFF\xFE\x8E\xCA.jpg";
  backend_.makeFile(path(name), "abc");
  // The name comes back byte for byte, with nothing replaced or dropped. If it did not, the calls
  // below could not find the file by the name they were given.
  EXPECT_EQ(listAll(files(), folder(), false), (Names{name}));
  EXPECT_EQ(files().attributes(path(name)), 0u);
  EXPECT_EQ(files().length(path(name)), 3);
  EXPECT_TRUE(files().copyFile(path(name), path(name + "2")));
  EXPECT_EQ(backend_.contentOf(path(name + "2")), "abc");
}

TEST_F(PosixFileServicesTest, CopyRefusesTheSameFileThroughLinks) {
  makeSampleTree();
  // None of the three copies can be refused by comparing the paths, which differ. One file has two
  // names here, and copying it onto itself could empty it before it is read.
  ASSERT_EQ(::link(path("a.jpg").c_str(), path("hard.jpg").c_str()), 0);
  ASSERT_EQ(::symlink(path("a.jpg").c_str(), path("soft.jpg").c_str()), 0);
  EXPECT_FALSE(files().copyFile(path("a.jpg"), path("hard.jpg")));
  EXPECT_FALSE(files().copyFile(path("a.jpg"), path("soft.jpg")));
  EXPECT_FALSE(files().copyFile(path("soft.jpg"), path("a.jpg")));
  EXPECT_EQ(backend_.contentOf(path("a.jpg")), "12345");
}

TEST_F(PosixFileServicesTest, ReplacementsKeepPermissionsAndLinks) {
  makeSampleTree();
  backend_.makeFile(path("target.jpg"), "old");
  // 0640 is not what a new file gets under the usual umask, so the check below can tell a mode
  // carried over from a mode set afresh.
  ASSERT_EQ(::chmod(path("target.jpg").c_str(), 0640), 0);
  ASSERT_TRUE(files().copyFile(path("a.jpg"), path("target.jpg")));
  struct stat st;
  ASSERT_EQ(::stat(path("target.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  backend_.makeFile(path("real.ini"), "old");
  ASSERT_EQ(::chmod(path("real.ini").c_str(), 0600), 0);
  // The link names its target relative to the folder. The settings write goes through it to
  // real.ini, unlike a copy, which refuses a link as its target.
  ASSERT_EQ(::symlink("real.ini", path("Rindova.ini").c_str()), 0);
  ASSERT_TRUE(files().writeWholeFile(path("Rindova.ini"), "new"));
  EXPECT_EQ(backend_.contentOf(path("real.ini")), "new");
  struct stat link;
  // lstat looks at the link itself. A temporary file renamed over Rindova.ini would have left a
  // plain file there, and real.ini with its old content.
  ASSERT_EQ(::lstat(path("Rindova.ini").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(::stat(path("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Runs work in a child process and gives its wait status; the child may run
// as another user and within a file size limit (a write past it raises
// SIGXFSZ, which kills the child in the middle of its work, or fails with
// EFBIG as on a full disk when the signal is ignored).
struct ChildLimits {
  // Used as the group as well as the user.
  std::optional<uid_t> user = {};
  std::optional<rlim_t> file_size = {};
  bool file_size_kills = true;
};

// The child works on its own copy of the memory, services included: what it does to files is seen
// by the test, what it does to objects is not. Its exit status is 0 when work gave true, 1 when it
// gave false, and 3 when the user could not be changed.
int runInChild(const ChildLimits& limits, const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // SIGXFSZ ends a process with a core dump by default. The limit of 0 keeps that file from
    // being written.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // The group goes first: once the process has given up root by setuid, it may no longer change
    // its group.
    if (limits.user && (::setgid(*limits.user) != 0 || ::setuid(*limits.user) != 0)) ::_exit(3);
    if (limits.file_size) {
      // The signal is ignored before the limit is set, so no write can meet the limit while the
      // signal still kills.
      if (!limits.file_size_kills) ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{*limits.file_size, *limits.file_size};
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    ::_exit(work() ? 0 : 1);
  }
  // Stays -1 if waiting fails, so that it cannot be taken for the 0 of a child that succeeded.
  int status = -1;
  ::waitpid(pid, &status, 0);
  return status;
}

// Every entry of folder, dot names included.
Names entriesOf(const std::string& folder) {
  // Asks the system and not the services: their listings leave out dot names, and a forgotten
  // temporary file with such a name would go unseen.
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return sorted(names);
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  // EXPECT, because a function that returns a value cannot use ASSERT. On failure the caller gets
  // a struct of zeros.
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The copy replaces the destination folder's own entry: a link there is
// refused, never written through, whether it leads somewhere or nowhere.
TEST_F(PosixFileServicesTest, CopyNeverWritesThroughALink) {
  makeSampleTree();
  backend_.makeFolder(path("Out"));
  backend_.makeFile(path("elsewhere.jpg"), "precious");
  ASSERT_EQ(::symlink(path("elsewhere.jpg").c_str(), path("Out/a.jpg").c_str()), 0);
  ASSERT_EQ(::symlink(path("nothing.jpg").c_str(), path("Out/b.jpg").c_str()), 0);
  EXPECT_FALSE(files().copyFile(path("a.jpg"), path("Out/a.jpg")));
  EXPECT_FALSE(files().copyFile(path("a.jpg"), path("Out/b.jpg")));
  EXPECT_EQ(backend_.contentOf(path("elsewhere.jpg")), "precious");
  // Writing through the link that leads nowhere would have created this file outside the
  // destination folder.
  EXPECT_FALSE(std::filesystem::exists(path("nothing.jpg")));
  EXPECT_TRUE(S_ISLNK(statOf(path("Out/a.jpg")).st_mode));
  EXPECT_TRUE(S_ISLNK(statOf(path("Out/b.jpg")).st_mode));
  EXPECT_EQ(entriesOf(path("Out")), (Names{"a.jpg", "b.jpg"}));
}

// In a folder that other users may write, a link in place of a stored file
// may have been planted: it is neither read nor written through.
TEST_F(PosixFileServicesTest, PlantedLinksInASharedFolderAreNotFollowed) {
  backend_.makeFolder(path("private"));
  backend_.makeFile(path("private/profile"), "secret");
  backend_.makeFile(path("private/other"), "also secret");
  backend_.makeFolder(path("shared"));
  // Open to all users for writing, with the sticky bit, as /tmp usually is. This mode is what sets
  // the case apart from the other link tests, where a settings write does follow a link.
  ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::symlink(path("private/profile").c_str(), path("shared/Rindova.ini").c_str()), 0);
  ASSERT_EQ(::symlink(path("private/other").c_str(), path("shared/Rindova.pth").c_str()), 0);
  // Opening a list for writing creates an absent one, so following this link would make
  // private/new.
  ASSERT_EQ(::symlink(path("private/new").c_str(), path("shared/dangling.pth").c_str()), 0);

  EXPECT_EQ(files().readWholeFile(path("shared/Rindova.ini"), 100), std::nullopt);
  EXPECT_FALSE(files().writeWholeFile(path("shared/Rindova.ini"), "[Section]\r\n"));
  EXPECT_FALSE(files().openRecordFile(1, path("shared/Rindova.pth"), 255));
  EXPECT_FALSE(files().openRecordFile(1, path("shared/dangling.pth"), 255));
  EXPECT_EQ(backend_.contentOf(path("private/profile")), "secret");
  EXPECT_EQ(backend_.contentOf(path("private/other")), "also secret");
  EXPECT_FALSE(std::filesystem::exists(path("private/new")));

  // Plain files there are used as usual.
  ASSERT_TRUE(files().writeWholeFile(path("shared/Own.ini"), "x"));
  EXPECT_EQ(files().readWholeFile(path("shared/Own.ini"), 100), "x");
  EXPECT_TRUE(files().openRecordFile(1, path("shared/Own.pth"), 255));
}

// A rewrite keeps the file itself where a renamed temporary file would not
// keep its owner, both the settings write and the copy.  The settings write
// also keeps the file's other hard links; a copy replaces a target with a
// second name like any other, the other name keeping the old file.
TEST_F(PosixFileServicesTest, RewritesKeepTheFileItself) {
  backend_.makeFile(path("source.jpg"), "new content");
  const struct {
    const char* label;
    bool hard_link;
    bool other_owner;
  } cases[] = {{"second hard link", true, false}, {"another owner", false, true}};
  for (const auto& c : cases) {
    // Without root only this case is dropped; the one with the hard link still runs.
    if (c.other_owner && ::geteuid() != 0) continue;  // giving a file another owner needs root
    for (const bool copy : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (copy ? ", copy" : ", settings write"));
      // True only for the copy over a file with a second name. The other three combinations keep
      // the file and write into it, which the inode check below tells apart.
      const bool replaced = copy && !c.other_owner;
      const std::string target = path(copy ? "target.jpg" : "Rindova.ini");
      // 23 bytes against 11 new ones, so a file written in place must also be cut to its new
      // length.
      backend_.makeFile(target, "the old content, longer");
      ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
      if (c.hard_link) {
        ASSERT_EQ(::link(target.c_str(), path("second").c_str()), 0);
      }
      if (c.other_owner) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
      }
      const struct stat before = statOf(target);
      ASSERT_TRUE(copy ? files().copyFile(path("source.jpg"), target)
                       : files().writeWholeFile(target, "new content"));
      const struct stat after = statOf(target);
      EXPECT_EQ(backend_.contentOf(target), "new content");
      EXPECT_EQ(after.st_ino == before.st_ino, !replaced);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode & 07777, 0640u);
      if (c.hard_link) {
        // The second name shows the same from the other side. Where the file was kept, both names
        // now give the new content; where it was replaced, the second one still leads to the old
        // file.
        EXPECT_EQ(backend_.contentOf(path("second")),
                  replaced ? "the old content, longer" : "new content");
        ::unlink(path("second").c_str());
      }
      ::unlink(target.c_str());
    }
  }
}

// A settings file the user may write in a folder the user may not: saved in
// place, as Windows saves it.
TEST_F(PosixFileServicesTest, FileInAFolderItCannotWriteIsWrittenInPlace) {
  constexpr uid_t kUser = 65534;
  backend_.makeFolder(path("app"));
  backend_.makeFile(path("app/Rindova.ini"), "[Section]\r\nPath=/old/and/long\r\n");
  // mkdtemp makes the folder for its owner only. The other user must be able to pass through it to
  // reach app, for which the execute bit is enough.
  ASSERT_EQ(::chmod(backend_.root().c_str(), 0711), 0);
  ASSERT_EQ(::chown(path("app/Rindova.ini").c_str(), kUser, kUser), 0);
  ASSERT_EQ(::chmod(path("app").c_str(), 0755), 0);  // root's folder: not the user's to write
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const int status = runInChild({.user = kUser}, [&] {
    // Checks first, as the other user, that the folder really refuses writing. Otherwise the
    // settings write could succeed by way of a temporary file and prove nothing about writing in
    // place.
    return ::access(path("app").c_str(), W_OK) != 0 &&
           files().writeWholeFile(path("app/Rindova.ini"), "[Section]\r\nPath=/new\r\n");
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The new text is shorter than the old one, so this also shows that the rest of the old path was
  // cut off.
  EXPECT_EQ(backend_.contentOf(path("app/Rindova.ini")), "[Section]\r\nPath=/new\r\n");
  EXPECT_EQ(entriesOf(path("app")), (Names{"Rindova.ini"}));
}

// A program killed in the middle of a copy or a settings write leaves the
// old file whole and no temporary file in the folder.
TEST_F(PosixFileServicesTest, KilledWritesLeaveNoTemporaryFile) {
  // 1 MiB against a limit of 64 KiB for the child, so a write is bound to cross the limit long
  // before the content is complete.
  const std::string big(1 << 20, 'b');
  backend_.makeFile(path("big.jpg"), big);
  backend_.makeFolder(path("Out"));
  backend_.makeFile(path("Out/old.jpg"), "old picture");
  backend_.makeFile(path("Out/Rindova.ini"), "[Section]\r\n");
  const struct {
    const char* label;
    std::function<bool()> work;
  } cases[] = {
      {"copy to a new file",
       [&] { return files().copyFile(path("big.jpg"), path("Out/new.jpg")); }},
      {"copy over a file", [&] { return files().copyFile(path("big.jpg"), path("Out/old.jpg")); }},
      {"settings write", [&] { return files().writeWholeFile(path("Out/Rindova.ini"), big); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The signal's default action ends the child on the spot, with no destructor or other tidying
    // run. An entry the child had made for its unfinished file would therefore still be in the
    // folder.
    const int status = runInChild({.file_size = 64 << 10}, c.work);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    // The two old files and nothing else. After the first case this also means that no
    // half-written new.jpg is seen.
    EXPECT_EQ(entriesOf(path("Out")), (Names{"Rindova.ini", "old.jpg"}));
    EXPECT_EQ(backend_.contentOf(path("Out/old.jpg")), "old picture");
    EXPECT_EQ(backend_.contentOf(path("Out/Rindova.ini")), "[Section]\r\n");
  }
}

// A full disk found while a file with another hard link is written in place
// (the settings file keeps its other names): the space is reserved before
// the old content is touched.
TEST_F(PosixFileServicesTest, FullDiskLeavesAFileWrittenInPlaceIntact) {
  const std::string big(1 << 20, 'b');
  backend_.makeFile(path("Rindova.ini"), "[Section]\r\n");
  // The second name is what forces the write in place. Without it the old content would be kept
  // simply because a new file failed before it was renamed.
  ASSERT_EQ(::link(path("Rindova.ini").c_str(), path("second.ini").c_str()), 0);
  // With the signal ignored the child lives to see its write fail, so it can report the result by
  // its exit status.
  const int status = runInChild({.file_size = 64 << 10, .file_size_kills = false},
                                [&] { return files().writeWholeFile(path("Rindova.ini"), big); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the write fails";
  EXPECT_EQ(backend_.contentOf(path("Rindova.ini")), "[Section]\r\n");
}

// A killed program keeps every record written: nothing waits in the
// process for a later flush.
// A list on a read-only mount opens for reading (the read-write open is
// refused there, also for root).
TEST_F(PosixFileServicesTest, RecordFileOnAReadOnlyMountOpensForReading) {
  const std::string mount_point = path("ro");
  backend_.makeFolder(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a file system needs privileges this run lacks";
  const std::string list = mount_point + "/Rindova.pth";
  backend_.makeFile(list, std::string(255, 'r'));
  // Only now, with the list written, is the mount made read-only. The result is kept and checked
  // at the end, so the file system is unmounted also when this fails.
  const bool read_only =
      ::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  if (read_only) {
    EXPECT_FALSE(files().openRecordFile(1, list, 255));
    ASSERT_TRUE(files().openRecordFileForReading(1, list, 255));
    EXPECT_EQ(files().readRecord(1, 1), std::string(255, 'r'));
    // A file still open would keep the mount busy, and unmounting it would fail.
    files().closeAll();
  }
  ::umount(mount_point.c_str());
  ASSERT_TRUE(read_only) << "the tmpfs could not be made read-only";
}

// Two programs' writers of one list: the second finds it held while the
// first writes (nothing of the first's file changes), and starts its own
// once the first has closed; a reader of the first's file keeps it.
TEST_F(PosixFileServicesTest, SecondWriterFindsTheListHeld) {
  using Started = FileServices::StartedRecordFile;
  // Separate service objects in one process play the other programs. Each has its own open files
  // and its own number 1.
  PosixFileServices other("/app");
  PosixFileServices reader("/app");
  const std::string list = path("Rindova.pth");
  const std::string mine(255, 'm'), theirs(255, 't');
  ASSERT_EQ(files().startRecordFile(1, list, 255), Started::kStarted);
  ASSERT_TRUE(files().writeRecord(1, 1, mine));
  // Not the same answer as kFailed: the caller can tell a list that somebody is writing from one
  // that cannot be made at all.
  EXPECT_EQ(other.startRecordFile(1, list, 255), Started::kHeldElsewhere);
  EXPECT_EQ(other.openFileLength(1), std::nullopt) << "nothing opened";
  ASSERT_TRUE(files().writeRecord(1, 2, mine));
  EXPECT_EQ(backend_.contentOf(list), mine + mine);
  // Opened before the first writer closes and the second replaces the file, so this reader must
  // stay with the first file.
  ASSERT_TRUE(reader.openRecordFileForReading(1, list, 255));
  files().closeAll();
  ASSERT_EQ(other.startRecordFile(1, list, 255), Started::kStarted);
  ASSERT_TRUE(other.writeRecord(1, 1, theirs));
  // Now the roles are changed over: the first program finds the list held by the second.
  EXPECT_EQ(files().startRecordFile(1, list, 255), Started::kHeldElsewhere);
  // The second writer's file has one record only, so record 2 can come from nowhere but the first
  // file.
  EXPECT_EQ(reader.readRecord(1, 2), mine);
  other.closeAll();
  reader.closeAll();
  EXPECT_EQ(backend_.contentOf(list), theirs);
}

TEST_F(PosixFileServicesTest, RecordsReachTheFileAtOnce) {
  ASSERT_TRUE(files().openRecordFile(1, path("list.pth"), 255));
  ASSERT_TRUE(files().writeRecord(1, 1, std::string(255, 'a')));
  ASSERT_TRUE(files().writeRecord(1, 2, std::string(255, 'b')));
  // Read from the disk through a separate stream while the list is still open. Records held back
  // in a buffer until closeAll() would be missing here.
  EXPECT_EQ(backend_.contentOf(path("list.pth")), std::string(255, 'a') + std::string(255, 'b'));
  files().closeAll();
}

TEST_F(PosixFileServicesTest, ExecutableFolderHoldsThisProgram) {
  const std::string folder = PosixFileServices::executableFolder();
  // /proc/self/exe is Linux's link to the running program, so the folder is found without regard
  // to the working folder or the way the program was started.
  EXPECT_EQ(folder, std::filesystem::canonical("/proc/self/exe").parent_path().string());
  EXPECT_EQ(PosixFileServices("/opt/r").applicationFolder(), "/opt/r");
}

// --- Kept folder listings ---------------------------------------------------------------

// The listings PosixFileServices keeps for reuse: what a reuse gives must be
// what a fresh read gives, and any change to the folder must be seen.
class KeptListingTest : public PosixFileServicesTest {
 protected:
  void SetUp() override {
    PosixFileServicesTest::SetUp();
    struct statfs fs;
    ASSERT_EQ(::statfs(backend_.root().c_str(), &fs), 0);
    // Some of these numbers have their top bit set. Where f_type is a signed 32-bit field they
    // come out negative, so it is brought to an unsigned 32-bit value before it is compared.
    switch (static_cast<std::uint32_t>(fs.f_type)) {
      case 0xEF53u:      // ext2, ext3, ext4
      case 0x58465342u:  // XFS
      case 0x9123683Eu:  // Btrfs
      case 0x01021994u:  // tmpfs
      case 0x794C7630u:  // overlayfs
        break;
      default:
        // A skip in SetUp keeps the body from running, so the tests may take it for granted that a
        // settled folder is kept.
        GTEST_SKIP() << "listings are not kept on the file system of " << backend_.root();
    }
  }

  // Waits until what was made can no longer share its times with a later
  // change, so that the next listing of it is kept.
  static void settle() {
    // The 30 ms on top keep the wait from ending right on the limit.
    std::this_thread::sleep_for(kListingSettleTime + std::chrono::milliseconds(30));
  }

  // Compares the path as it was listed, closing separator included: "F/" is found where "F" would
  // not be.
  bool kept(const std::string& folder) {
    const auto folders = posix().listingCacheUse().folders;
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
  }

  // What a read of the folder gives, through services that keep nothing.
  static Names freshListing(const std::string& folder, bool include_folders) {
    // New services with a bound of 0 names and 0 bytes have nothing to reuse, so what they give is
    // read from the disk at this moment.
    PosixFileServices fresh("/app", ListingCacheBound{0, 0});
    return listAll(fresh, folder, include_folders);
  }

  // count files named f<i>.jpg and, with subfolder, a folder "Sub".
  void makeFolder(const std::string& name, int count, bool subfolder = false) {
    backend_.makeFolder(path(name));
    for (int i = 0; i < count; ++i) {
      backend_.makeFile(path(name + "/f" + std::to_string(i) + ".jpg"), "x");
    }
    if (subfolder) backend_.makeFolder(path(name + "/Sub"));
  }
};

TEST_F(KeptListingTest, ReusedListingGivesTheOrderOfAFreshRead) {
  // 60 files and Sub, with "." and "..", make the 63 names checked below. The hidden file is left
  // out of the count.
  makeFolder("F", 60, true);
  backend_.makeFile(path("F/.hidden.jpg"), "h");
  settle();
  const std::string folder = path("F/");
  const Names first = listAll(files(), folder, true);
  ASSERT_TRUE(kept(folder));
  // Unsorted on purpose: a reuse has to give the system's order too, not only the same names.
  EXPECT_EQ(first, freshListing(folder, true));
  EXPECT_EQ(first.size(), 63u);
  EXPECT_EQ(listAll(files(), folder, true), first);
  // Files only, from the same kept listing.
  EXPECT_EQ(listAll(files(), folder, false), freshListing(folder, false));
  // Abandoned half-way and listed again: from the start.
  EXPECT_EQ(files().listFirst(folder, true), first[0]);
  EXPECT_EQ(files().listNext(), first[1]);
  EXPECT_EQ(listAll(files(), folder, true), first);
}

TEST_F(KeptListingTest, ChangedFolderIsReadAgain) {
  namespace fs = std::filesystem;
  // Each change is a plain function pointer, which the lambdas turn into because they capture
  // nothing.
  const struct {
    const char* name;
    void (*change)(const std::string& folder);
  } cases[] = {
      {"file added", [](const std::string& f) { std::ofstream(f + "/new.jpg") << "n"; }},
      {"file removed", [](const std::string& f) { fs::remove(f + "/f1.jpg"); }},
      {"file renamed", [](const std::string& f) { fs::rename(f + "/f2.jpg", f + "/g2.jpg"); }},
      {"folder made", [](const std::string& f) { fs::create_directory(f + "/New"); }},
      {"subfolder removed", [](const std::string& f) { fs::remove(f + "/Sub"); }},
      {"file replaced by a folder",
       [](const std::string& f) {
         // The names are the same before and after, only the kind of one entry is not. A check
         // that compared names alone would miss it.
         fs::remove(f + "/f0.jpg");
         fs::create_directory(f + "/f0.jpg");
       }},
      {"hidden file added", [](const std::string& f) { std::ofstream(f + "/.h.jpg") << "h"; }},
  };
  // All the folders are made first, so one wait serves them all.
  for (const auto& c : cases) makeFolder(c.name, 5, true);
  settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = path(c.name) + "/";
    // The listing fills the cache, and kept() makes sure of it. Without that the check after the
    // change would pass even if changes were never noticed.
    listAll(files(), folder, true);
    ASSERT_TRUE(kept(folder));
    c.change(path(c.name));
    EXPECT_EQ(listAll(files(), folder, true), freshListing(folder, true));
    const auto word = files().attributes(folder + "f0.jpg");
    // No case takes f0.jpg away, so there is always an answer, and it is the folder bit in just
    // the one where a folder took its place.
    EXPECT_EQ(word, std::string(c.name) == "file replaced by a folder" ? kFolderAttribute : 0u);
  }
}

// The nested walk lists its folder anew after each subfolder; a subfolder
// removed meanwhile must be gone from that listing.
TEST_F(KeptListingTest, SubfolderRemovedWhileListingInsideItIsGone) {
  makeFolder("P", 3);
  // Making Sub changes P's own times, so it has to be done before settle().
  makeFolder("P/Sub", 2);
  settle();
  const std::string parent = path("P/");
  const Names before = listAll(files(), parent, true);
  ASSERT_TRUE(kept(parent));
  ASSERT_NE(std::find(before.begin(), before.end(), "Sub"), before.end());
  // f0.jpg and f1.jpg with the two dot entries. Listing inside Sub must not freshen what is kept
  // of P.
  EXPECT_EQ(listAll(files(), path("P/Sub/"), true).size(), 4u);
  std::filesystem::remove_all(path("P/Sub"));
  const Names after = listAll(files(), parent, true);
  EXPECT_EQ(std::find(after.begin(), after.end(), "Sub"), after.end());
  EXPECT_EQ(after.size(), before.size() - 1);
}

TEST_F(KeptListingTest, FolderReplacedUnderItsNameIsReadAgain) {
  makeFolder("F", 3);
  makeFolder("G", 3);
  backend_.makeFile(path("G/only-in-g.jpg"), "g");
  settle();
  const std::string folder = path("F/");
  listAll(files(), folder, true);
  ASSERT_TRUE(kept(folder));
  // Both folders keep their contents and only change names. The path F/ now leads to what was G,
  // so a listing looked up by its path alone would give the old names.
  std::filesystem::rename(path("F"), path("F.old"));
  std::filesystem::rename(path("G"), path("F"));
  const Names now = listAll(files(), folder, true);
  EXPECT_EQ(now, freshListing(folder, true));
  EXPECT_NE(std::find(now.begin(), now.end(), "only-in-g.jpg"), now.end());
  EXPECT_EQ(files().length(folder + "only-in-g.jpg"), 1);
}

TEST_F(KeptListingTest, AttributesAndLengthFromAReusedListing) {
  makeFolder("F", 3, true);
  backend_.makeFile(path("F/five.gif"), "12345");
  backend_.makeFile(path("target.jpg"), "123");
  ASSERT_EQ(::symlink("../target.jpg", path("F/link.jpg").c_str()), 0);
  // Leads nowhere for now. Its target is made later, to show that a link is judged anew at each
  // listing.
  ASSERT_EQ(::symlink("../gone.jpg", path("F/later.jpg").c_str()), 0);
  ASSERT_EQ(::symlink("Sub", path("F/linkdir").c_str()), 0);
  settle();
  const std::string folder = path("F/");
  listAll(files(), folder, true);
  ASSERT_TRUE(kept(folder));

  Names given;
  // Second listing of the unchanged folder, so these names and answers come with a reuse.
  for (std::string name = files().listFirst(folder, true); !name.empty();
       name = files().listNext().value_or("")) {
    SCOPED_TRACE(name);
    given.push_back(name);
    const bool is_folder = name == "." || name == ".." || name == "Sub";
    EXPECT_EQ(files().attributes(folder + name), is_folder ? kFolderAttribute : 0u);
    EXPECT_EQ(files().length(folder + name).has_value(), !is_folder);
  }
  // later.jpg and linkdir are missing: one leads nowhere yet, the other leads to a folder.
  EXPECT_EQ(sorted(given),
            (Names{".", "..", "Sub", "f0.jpg", "f1.jpg", "f2.jpg", "five.gif", "link.jpg"}));
  // Asked after the listing has gone past them, and about names it never gave.
  EXPECT_EQ(files().attributes(folder + "Sub"), kFolderAttribute);
  EXPECT_EQ(files().attributes(folder + "five.gif"), 0u);
  EXPECT_EQ(files().length(folder + "five.gif"), 5);
  EXPECT_EQ(files().length(folder + "link.jpg"), 3);
  EXPECT_EQ(files().attributes(folder + "linkdir"), 0u);
  EXPECT_EQ(files().attributes(folder + "missing.jpg"), std::nullopt);
  EXPECT_EQ(files().attributes(folder + "Sub/"), kFolderAttribute);
  // A folder not given out by a listing of files only is still a folder.
  listAll(files(), folder, false);
  // The kept listing knows more than this run gave out, so Sub is still answered as a folder
  // although only files were asked for.
  EXPECT_EQ(files().attributes(folder + "Sub"), kFolderAttribute);

  // Links are followed again: their targets live outside the folder, whose
  // own times do not change.
  std::filesystem::remove(path("target.jpg"));
  // Together with the removal just above, this turns both links round: link.jpg now leads nowhere
  // and later.jpg to a file of 8 bytes.
  backend_.makeFile(path("gone.jpg"), "now here");
  const Names relisted = listAll(files(), folder, false);
  ASSERT_TRUE(kept(folder)) << "the folder itself did not change";
  EXPECT_EQ(sorted(relisted), (Names{"f0.jpg", "f1.jpg", "f2.jpg", "five.gif", "later.jpg"}));
  EXPECT_EQ(relisted, freshListing(folder, false));
  EXPECT_EQ(files().length(folder + "later.jpg"), 8);

  // A name the listing has not reached yet is asked of the file system: a
  // file replaced by a folder meanwhile is a folder.
  const Names order = listAll(files(), folder, true);
  ASSERT_TRUE(kept(folder));
  // Searched from the end, so that the listing begun below, which has given only its first name,
  // has not come to this one.
  const auto last_file = std::find_if(order.rbegin(), order.rend(), [](const std::string& n) {
    return n.size() == 6 && n.front() == 'f';  // f0.jpg ... f2.jpg
  });
  ASSERT_NE(last_file, order.rend());
  ASSERT_NE(*last_file, order.front());
  EXPECT_EQ(files().listFirst(folder, true), order.front());
  // The kept listing still has this name down as a file. The answer must be the folder that is
  // there now.
  std::filesystem::remove(folder + *last_file);
  std::filesystem::create_directory(folder + *last_file);
  EXPECT_EQ(files().attributes(folder + *last_file), kFolderAttribute);
}

TEST_F(KeptListingTest, KeptListingsStayWithinTheirBound) {
  // Ten folders d0 ... d9 of ten names each ("." and ".." included).
  const auto name = [](int i) { return std::string(1, 'd').append(1, char('0' + i)); };
  // Eight files and the two dot entries make ten names. The folder names are all of one length, so
  // the listings should also take the same room, which the check by bytes relies on.
  for (int i = 0; i < 10; ++i) makeFolder(name(i), 8);
  makeFolder("big", 60);
  settle();
  const auto folder = [&](int i) { return path(name(i)).append(1, '/'); };

  // 40 names are four of these listings. The bound on bytes is set so high that it plays no part.
  PosixFileServices by_names("/app", ListingCacheBound{40, 1u << 30});
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(listAll(by_names, folder(i), true).size(), 10u);
    EXPECT_LE(by_names.listingCacheUse().names, 40u);
  }
  // The most recent comes first. The fifth listing would make 50 names, so the oldest goes, and
  // after ten the last four are left.
  EXPECT_EQ(by_names.listingCacheUse().folders,
            (Names{folder(9), folder(8), folder(7), folder(6)}));
  // A reuse makes a listing the most recent; the least recent goes first.
  listAll(by_names, folder(6), true);
  // The reuse just before gives the order 6, 9, 8, 7. Folder 0 had been dropped and is read again,
  // and 7 as the least recent makes room for it, leaving 0, 6, 9, 8.
  listAll(by_names, folder(0), true);
  EXPECT_EQ(by_names.listingCacheUse().folders,
            (Names{folder(0), folder(6), folder(9), folder(8)}));
  EXPECT_EQ(by_names.listingCacheUse().names, 40u);

  // A folder larger than the whole bound lists whole and is not kept.
  const std::string big = path("big/");
  Names big_names;
  for (std::string name = by_names.listFirst(big, false); !name.empty();
       name = by_names.listNext().value_or("")) {
    big_names.push_back(name);
    // The walk's questions must be answered correctly for a listing too large to keep as well,
    // both while it runs and, below, once it has ended.
    EXPECT_EQ(by_names.attributes(big + name), 0u) << name;
    EXPECT_EQ(by_names.length(big + name), 1) << name;
  }
  EXPECT_EQ(big_names, freshListing(big, false));
  EXPECT_EQ(big_names.size(), 60u);
  EXPECT_EQ(by_names.attributes(big + big_names.front()), 0u);
  // As before the large folder: it did not push out the four kept ones for a place it could never
  // fill.
  EXPECT_EQ(by_names.listingCacheUse().folders,
            (Names{folder(0), folder(6), folder(9), folder(8)}));

  // The same by bytes: room for two of these listings and not three.
  PosixFileServices measure("/app");
  listAll(measure, folder(0), true);
  // The size of one listing is measured, not written down here, so the test does not depend on how
  // an entry is stored.
  const std::size_t one = measure.listingCacheUse().bytes;
  ASSERT_GT(one, 0u);
  // Two and a half listings by bytes: with one of 1000 bytes the bound is 2500, so two fit and a
  // third would need 3000. The bound on names is out of reach this time.
  PosixFileServices by_bytes("/app", ListingCacheBound{1u << 20, one * 5 / 2});
  for (int i = 0; i < 10; ++i) {
    listAll(by_bytes, folder(i), true);
    EXPECT_LE(by_bytes.listingCacheUse().bytes, one * 5 / 2);
  }
  EXPECT_EQ(by_bytes.listingCacheUse().folders, (Names{folder(9), folder(8)}));
}

TEST_F(KeptListingTest, ListingsWhoseTimesCannotTellAChangeAreNotKept) {
  // No settle() here: the folder has to be listed right after its last change.
  makeFolder("F", 3);
  // Just changed: a change in the same clock tick would leave its times.
  listAll(files(), path("F/"), true);
  EXPECT_FALSE(kept(path("F/")));
  // /proc lists processes that come and go without changing its times.
  EXPECT_FALSE(listAll(files(), "/proc/", true).empty());
  EXPECT_FALSE(kept("/proc/"));
  settle();
  // The folder is the same and unchanged since the first listing. Only the time that has passed
  // makes the difference, so a listing refused once is not refused for good.
  listAll(files(), path("F/"), true);
  EXPECT_TRUE(kept(path("F/")));
}

// --- Only the in-memory file system ---------------------------------------------------

class MemoryFileServicesTest : public FileServicesContractTest<MemoryBackend> {
 protected:
  MemoryFileServices& memory() { return backend_.memory(); }
};

TEST_F(MemoryFileServicesTest, ListsInTheOrderTheTestChooses) {
  memory().addFile(at("b.jpg"), "");
  memory().addFolder(at("Sub"));
  memory().addFile(at("a.jpg"), "");
  // Without an order of its own a folder gives the dot entries and then the rest as they were
  // added, not sorted by name.
  EXPECT_EQ(listAll(files(), folder(), true), (Names{".", "..", "b.jpg", "Sub", "a.jpg"}));
  // The names given come first in their order, one that does not exist is passed over, and what
  // the list leaves out, here b.jpg, follows at the end.
  memory().setListingOrder(backend_.root(), {"a.jpg", ".", "Sub", "missing", ".."});
  EXPECT_EQ(listAll(files(), folder(), true), (Names{"a.jpg", ".", "Sub", "..", "b.jpg"}));
}

TEST_F(MemoryFileServicesTest, RemovalDuringAWalk) {
  // Sub and Sub/Deep are never added themselves: adding a file makes the folders on its path.
  memory().addFile(at("Sub/a.jpg"), "a");
  memory().addFile(at("Sub/b.jpg"), "b");
  memory().addFile(at("Sub/Deep/c.jpg"), "c");
  memory().addFile(at("z.jpg"), "z");
  EXPECT_EQ(files().listFirst(at("Sub/"), false), "a.jpg");
  // Takes the folder with all that is below it, unlike deleteFile(), which refuses a folder.
  ASSERT_TRUE(memory().remove(at("Sub")));
  // The listing in hand goes on; its entries are gone.
  EXPECT_EQ(files().listNext(), "b.jpg");
  EXPECT_EQ(files().attributes(at("Sub/b.jpg")), std::nullopt);
  EXPECT_FALSE(memory().exists(at("Sub/Deep/c.jpg")));
  EXPECT_EQ(listAll(files(), folder(), true), (Names{".", "..", "z.jpg"}));
  EXPECT_FALSE(memory().remove(at("Sub")));
}

TEST_F(MemoryFileServicesTest, SpecialEntriesAreNeverListedNorOpened) {
  memory().addSpecial(at("x.jpg"));
  memory().addFile(at("a.jpg"), "a");
  EXPECT_EQ(listAll(files(), folder(), true), (Names{".", "..", "a.jpg"}));
  EXPECT_EQ(files().listFirst(at("x.jpg"), true), "");
  EXPECT_FALSE(files().canOpenForReading(at("x.jpg")));
  // The same answer as the real file system gives for a FIFO or a socket: the entry exists and is
  // no folder.
  EXPECT_EQ(files().attributes(at("x.jpg")), 0u);
  EXPECT_FALSE(files().copyFile(at("x.jpg"), at("y.jpg")));
  EXPECT_FALSE(files().copyFile(at("a.jpg"), at("x.jpg")));
  EXPECT_FALSE(files().openRecordFile(1, at("x.jpg"), 255));
}

// --- Faults ------------------------------------------------------------------------------

TEST(FaultyFileServicesTest, FailsTheChosenCalls) {
  MemoryFileServices memory;
  // Wraps the memory files and passes on the calls it does not fail. The test keeps both: it calls
  // through files and looks into memory for what really arrived.
  FaultyFileServices files(memory);
  ASSERT_TRUE(files.openRecordFile(1, "/app/list.pth", 2));
  // Calls are counted from 1, and just the one chosen fails: the fourth goes through again.
  files.failWriteRecordCall(3);
  EXPECT_TRUE(files.writeRecord(1, 1, "aa"));
  EXPECT_TRUE(files.writeRecord(1, 2, "bb"));
  EXPECT_FALSE(files.writeRecord(1, 3, "cc"));
  EXPECT_TRUE(files.writeRecord(1, 4, "dd"));
  // The failed record 3 never reached the memory files. Its two bytes are zero because record 4
  // was then written behind the gap, at byte 6. The length 8 has to be given, as the string would
  // otherwise end at the first NUL.
  EXPECT_EQ(memory.content("/app/list.pth"), std::string("aabb\0\0dd", 8));
  // The failed call is counted as well.
  EXPECT_EQ(files.writeRecordCalls(), 4);

  // Stays in force until it is switched off, for record writes, whole files and copies alike,
  // unlike the choice of a single call.
  files.setDiskFull(true);
  EXPECT_FALSE(files.writeRecord(1, 5, "ee"));
  EXPECT_FALSE(files.writeWholeFile("/app/Rindova.ini", "x"));
  EXPECT_FALSE(files.copyFile("/app/list.pth", "/app/copy.pth"));
  EXPECT_FALSE(memory.exists("/app/Rindova.ini"));
  files.setDiskFull(false);
  EXPECT_TRUE(files.writeWholeFile("/app/Rindova.ini", "x"));

  // Each kind of call has its own count: the second attributes() fails and the first length(), and
  // the calls after them answer as usual.
  files.failAttributesCall(2);
  files.failLengthCall(1);
  EXPECT_TRUE(files.attributes("/app").has_value());
  EXPECT_FALSE(files.attributes("/app").has_value());
  EXPECT_TRUE(files.attributes("/app").has_value());
  EXPECT_FALSE(files.length("/app/Rindova.ini").has_value());
  EXPECT_EQ(files.length("/app/Rindova.ini"), 1);
}

}  // namespace
}  // namespace rindova

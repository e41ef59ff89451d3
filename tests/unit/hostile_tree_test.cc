// Scans of a real tree full of entries that must not hang, crash or be
// followed: a FIFO named like an image, a socket, a symbolic link loop, a
// link to "/", an unreadable folder, 1,000 levels of nesting, a 255-byte
// name, a name that is not valid UTF-8.  Stop is tried at many points.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/fake/recording_window_services.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"

namespace rindova {
namespace {

namespace fs = std::filesystem;

// The real file services under a recording window, started as the program
// starts, every type box ticked and the search folder given.
struct RealScan {
  RealScan(const std::string& app_folder, const std::string& folder, ReadAheadBound read_ahead = {})
      : files(app_folder, {}, read_ahead), main(files, ui, shared) {
    main.start();
    ui.tick(main.window(), "Timer1");
    for (int k = 0; k < 5; ++k) window().checkBox("PCheck", k).setValue(CheckValue::Ticked);
    window().textBox("txt_Folder").setText(folder);
  }
  Window& window() { return main.window(); }
  bool clickScanStart() { return ui.click(window(), "Scan_Start"); }
  std::vector<std::string> found() const {
    std::vector<std::string> paths;
    for (std::size_t n = 1; n <= shared.FileList.count(); ++n)
      paths.emplace_back(shared.FileList.at(n));
    return paths;
  }

  PosixFileServices files;
  RecordingWindowServices ui;
  SharedValues shared;
  MainWindow main;
};

class HostileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rindova-hostile.XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ + "/app");
    tree_ = root_ + "/tree";
    fs::create_directories(tree_ + "/locked");
    touch(tree_ + "/a.jpg");
    touch(tree_ + "/locked/hidden-by-mode.jpg");
    chmod((tree_ + "/locked").c_str(), 0);
    mkfifo((tree_ + "/fifo.jpg").c_str(), 0644);
    symlink(tree_.c_str(), (tree_ + "/loop").c_str());
    symlink("/", (tree_ + "/root").c_str());
    symlink((tree_ + "/a.jpg").c_str(), (tree_ + "/link.jpg").c_str());
    touch(tree_ + "/" + std::string(251, 'n') + ".bmp");
    touch(tree_ + "/bad\xff\xfe.gif");
    std::string deep = tree_;
    for (int i = 0; i < 1000; ++i) deep += "/d";
    fs::create_directories(deep);
    touch(deep + "/deep.ico");
    bindSocket(tree_ + "/sock.jpg");
  }

  void TearDown() override {
    chmod((tree_ + "/locked").c_str(), 0755);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static void touch(const std::string& path) { std::ofstream(path) << "x"; }

  static void bindSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() < sizeof(address.sun_path)) {
      std::copy(path.begin(), path.end(), address.sun_path);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        ADD_FAILURE() << "cannot make the socket " << path;
    }
    close(fd);
  }

  // Scans the tree with every type ticked; stop_at_yield 0 lets it finish.
  std::vector<std::string> scan(const std::string& folder, int stop_at_yield = 0) {
    RealScan scan(root_ + "/app", folder);
    if (stop_at_yield)
      scan.ui.atYield(scan.ui.yields + stop_at_yield,
                      [&] { scan.ui.click(scan.window(), "Cmd_Stop"); });
    EXPECT_TRUE(scan.clickScanStart());
    EXPECT_TRUE(scan.window().command("Scan_Start").enabled());
    std::vector<std::string> found = scan.found();
    std::sort(found.begin(), found.end());
    return found;
  }

  std::vector<std::string> expected() {
    std::string deep = tree_;
    for (int i = 0; i < 1000; ++i) deep += "/d";
    std::vector<std::string> paths = {tree_ + "/a.jpg", tree_ + "/link.jpg",
                                      tree_ + "/" + std::string(251, 'n') + ".bmp",
                                      tree_ + "/bad\xff\xfe.gif"};
    // Beyond the system's path limit the deep folders list as empty.
    if (deep.size() + 9 < 4096) paths.push_back(deep + "/deep.ico");
    if (geteuid() == 0) paths.push_back(tree_ + "/locked/hidden-by-mode.jpg");
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::string root_;
  std::string tree_;
};

TEST_F(HostileTreeTest, BothWalksFinishWithExactlyTheFilesTheyShould) {
  EXPECT_EQ(scan(tree_), expected());
  EXPECT_EQ(scan(tree_ + "/"), expected());
}

TEST_F(HostileTreeTest, StopWorksAtEveryPoint) {
  const auto all = expected();
  for (int at : {1, 2, 3, 5, 8, 13, 50, 400, 1000, 1500}) {
    for (const std::string& folder : {tree_, tree_ + "/"}) {
      const auto found = scan(folder, at);
      EXPECT_TRUE(std::includes(all.begin(), all.end(), found.begin(), found.end()))
          << "stop at yield " << at << " in " << folder;
    }
  }
}

// --- A tree changing under the walk -----------------------------------------------------

constexpr int kChangingEntries = 20;

std::string numbered(const char* stem, int k, const char* end = "") {
  return stem + std::to_string(10 + k) + end;
}

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Real trees that the test changes while the walk runs: R<run> holds the
// files r10.jpg ... r29.jpg and the folders Sub10 ... Sub29, each with
// s.jpg; beside the trees lies Outside, with x.jpg.
class ChangingTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rindova-changing.XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ + "/app");
    fs::create_directories(root_ + "/Outside");
    std::ofstream(root_ + "/Outside/x.jpg") << "x";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Made the same way each time, so that every tree lists in one order.
  std::string makeTree(int run) {
    std::string tree = root_ + "/R" + std::to_string(run);
    for (int k = 0; k < kChangingEntries; ++k) {
      fs::create_directories(tree + numbered("/Sub", k));
      std::ofstream(tree + numbered("/Sub", k, "/s.jpg")) << "s";
      std::ofstream(tree + numbered("/r", k, ".jpg")) << "r";
    }
    // Settled: listings of folders this young are never taken from earlier reads.
    std::this_thread::sleep_for(kListingSettleTime + std::chrono::milliseconds(30));
    return tree;
  }

  // The subfolders of tree the walk has not entered yet, by what it found.
  static std::vector<std::string> notEntered(const std::string& tree, const PathList& found) {
    std::vector<std::string> subfolders;
    for (int k = 0; k < kChangingEntries; ++k) subfolders.push_back(tree + numbered("/Sub", k));
    for (std::size_t n = 1; n <= found.count(); ++n) {
      const std::string path(found.at(n));
      std::erase_if(subfolders, [&](const std::string& sub) { return path == sub + "/s.jpg"; });
    }
    return subfolders;
  }

  // Scans tree (with "/" for the listed walk) with every type ticked.
  // change runs once, at the yield after the first file of tree itself:
  // its listing has been read, and in both walks some subfolders listed
  // after that file are still to be entered.  Returns FileList in order.
  using Changer = std::function<void(PosixFileServices&, const std::vector<std::string>&)>;
  std::vector<std::string> scan(const std::string& tree, bool listed, ReadAheadBound read_ahead,
                                const Changer& change) {
    RealScan scan(root_ + "/app", listed ? tree + "/" : tree, read_ahead);
    bool changed = false;
    scan.ui.on_each_yield = [&](int) {
      const std::string shown = scan.window().textBox("txt_F_Name").text();
      if (changed || !shown.starts_with(tree + "/r")) return;
      changed = true;
      change(scan.files, notEntered(tree, scan.shared.FileList));
    };
    EXPECT_TRUE(scan.clickScanStart());
    EXPECT_TRUE(changed);
    return scan.found();
  }

  void swapForLink(const std::string& sub) {
    fs::rename(sub, root_ + "/Moved" + std::to_string(moved_++));
    fs::create_directory_symlink(root_ + "/Outside", sub);
  }

  std::string root_;
  int moved_ = 0;
};

TEST_F(ChangingTreeTest, SubfolderSwappedForALinkAfterTheListingIsNotFollowed) {
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "listed walk" : "nested walk");
    const std::string tree = makeTree(listed);
    std::vector<std::string> swapped;
    const auto found =
        scan(tree, listed, ReadAheadBound{0}, [&](PosixFileServices&, const auto& subfolders) {
          swapped = subfolders;
          for (const std::string& sub : subfolders) swapForLink(sub);
        });
    ASSERT_FALSE(swapped.empty());
    for (const std::string& sub : swapped) {
      EXPECT_FALSE(contains(found, sub + "/x.jpg")) << sub;
      EXPECT_FALSE(contains(found, sub + "/s.jpg")) << sub;
    }
    if (listed) {
      // Every file of the tree itself, and nothing below it.
      EXPECT_EQ(found.size(), std::size_t{kChangingEntries});
      for (int k = 0; k < kChangingEntries; ++k)
        EXPECT_TRUE(contains(found, tree + numbered("/r", k, ".jpg")));
    }
  }
}

// On a page cache the walk reads every folder itself, with the program's
// bound, also on a machine so busy that the scheduler makes reads long, and
// when the walk sleeps between its reads (a write of the result list waiting
// for the journal) while every read counts as slow; a bound without the wait
// for slow reads reads ahead from the first folder.
TEST_F(ChangingTreeTest, ReadAheadStartsOnlyOnceTheWalksOwnReadsAreSlow) {
  const std::string tree = root_ + "/Ahead";
  for (int k = 0; k < 40; ++k) {
    fs::create_directories(tree + numbered("/d", k) + "/e");
    std::ofstream(tree + numbered("/d", k) + "/p.jpg") << "p";
  }
  std::this_thread::sleep_for(kListingSettleTime + std::chrono::milliseconds(30));
  struct Case {
    const char* name;
    std::chrono::microseconds slow_read;
    bool reads_ahead;
    bool sleeps_between_reads = false;
  };
  for (const Case& c : {Case{"page cache, the program's bound", kWalkReadAhead.slow_read, false},
                        Case{"page cache, every read slow, sleeps between them",
                             std::chrono::microseconds(1), false, true},
                        Case{"from the first folder", std::chrono::microseconds(0), true}}) {
    for (const bool listed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (listed ? ", listed walk" : ", nested walk"));
      ReadAheadBound bound = kWalkReadAhead;
      bound.slow_read = c.slow_read;
      RealScan scan(root_ + "/app", listed ? tree + "/" : tree, bound);
      int most_threads = 0;
      scan.ui.on_each_yield = [&](int) {
        most_threads = std::max(most_threads, scan.files.readAheadUse().threads);
        if (c.sleeps_between_reads) std::this_thread::sleep_for(std::chrono::microseconds(50));
      };
      ASSERT_TRUE(scan.clickScanStart());
      EXPECT_EQ(scan.found().size(), 40u);
      EXPECT_EQ(most_threads > 0, c.reads_ahead) << most_threads;
      EXPECT_EQ(scan.files.readAheadUse().threads, 0);
    }
  }
}

// The reads that show slow storage: each step a read's time (µs) and
// whether the thread slept within it.
struct SignCase {
  const char* name;
  std::vector<std::pair<int, bool>> reads;
  bool shown;
};

class SlowReadSignTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(SlowReadSignTest, ShowsOnlyForThreeSlowReadsInARowTheLaterOnesSleptIn) {
  SlowReadSign sign(std::chrono::microseconds(100));
  bool shown = false;
  for (const auto& [micros, slept] : GetParam().reads) {
    // Only a read after a slow one is watched; a sleep is never seen otherwise.
    const bool watched = sign.watching();
    shown = sign.note(std::chrono::microseconds(micros), watched && slept);
  }
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlowReadSignTest,
    ::testing::Values(
        SignCase{"FastReads", {{5, false}, {8, false}, {90, true}, {100, true}}, false},
        SignCase{"ThreeSlowReadsTheLaterSleptIn",
                 {{5, false}, {900, false}, {2000, true}, {900, true}},
                 true},
        SignCase{"TwoSlowReads", {{5, false}, {900, true}, {2000, true}}, false},
        SignCase{"SlowReadsApart",
                 {{900, true}, {900, true}, {5, true}, {900, true}, {900, true}},
                 false},
        // Made long by the scheduler: the thread never slept.
        SignCase{"SlowReadsOfABusyMachine",
                 {{900, false}, {900, false}, {700, false}, {800, false}},
                 false},
        SignCase{"OneWatchedReadDidNotSleep",
                 {{900, true}, {800, true}, {700, false}, {900, true}},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// How the subfolders not entered yet change once they have been read ahead.
enum class Change { kDeleted, kReplacedByFolder, kReplacedByFile, kSwappedForLink };

struct ChangeCase {
  Change change;
  bool listed;
  const char* name;
};

class ChangedWhileReadAheadTest : public ChangingTreeTest,
                                  public ::testing::WithParamInterface<ChangeCase> {
 protected:
  void change(const std::string& sub) {
    switch (GetParam().change) {
      case Change::kDeleted:
        fs::remove_all(sub);
        break;
      case Change::kReplacedByFolder:
        fs::remove_all(sub);
        fs::create_directory(sub);
        std::ofstream(sub + "/new.jpg") << "n";
        break;
      case Change::kReplacedByFile:
        fs::remove_all(sub);
        std::ofstream(sub) << "f";
        break;
      case Change::kSwappedForLink:
        swapForLink(sub);
        break;
    }
  }

  // FileList of a scan of a fresh tree, its paths in the form of the tree R0.
  std::vector<std::string> scanChanging(int run, bool read_ahead) {
    const std::string tree = makeTree(run);
    auto found = scan(tree, GetParam().listed, read_ahead ? ReadAheadBound{} : ReadAheadBound{0},
                      [&](PosixFileServices& files, const std::vector<std::string>& subfolders) {
                        if (read_ahead) waitUntilReadAhead(files, subfolders.size());
                        for (const std::string& sub : subfolders) change(sub);
                      });
    for (std::string& path : found) path.replace(0, tree.size(), root_ + "/R0");
    return found;
  }

  static void waitUntilReadAhead(PosixFileServices& files, std::size_t folders) {
    for (int i = 0; i < 5000 && files.readAheadUse().ready < folders; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(files.readAheadUse().ready, folders);
  }
};

TEST_P(ChangedWhileReadAheadTest, IsWalkedAsWithoutTheReadAhead) {
  const auto with = scanChanging(1, true);
  EXPECT_EQ(with, scanChanging(2, false));
  // What the folders held when they were read ahead is never found, nor
  // what a link leads to; a new folder of the same name is walked.
  const std::string tree = root_ + "/R0";
  int found_new = 0;
  for (const std::string& path : with) {
    EXPECT_FALSE(path.ends_with("/x.jpg")) << path;
    found_new += path.ends_with("/new.jpg");
  }
  EXPECT_EQ(found_new > 0, GetParam().change == Change::kReplacedByFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangedWhileReadAheadTest,
    ::testing::Values(ChangeCase{Change::kDeleted, false, "DeletedNested"},
                      ChangeCase{Change::kDeleted, true, "DeletedListed"},
                      ChangeCase{Change::kReplacedByFolder, false, "ReplacedByFolderNested"},
                      ChangeCase{Change::kReplacedByFolder, true, "ReplacedByFolderListed"},
                      ChangeCase{Change::kReplacedByFile, false, "ReplacedByFileNested"},
                      ChangeCase{Change::kReplacedByFile, true, "ReplacedByFileListed"},
                      ChangeCase{Change::kSwappedForLink, false, "SwappedForLinkNested"},
                      ChangeCase{Change::kSwappedForLink, true, "SwappedForLinkListed"}),
    [](const auto& info) { return std::string(info.param.name); });

std::size_t entriesOf(const char* folder) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += !entry.path().empty();
  return n;
}

// The threads of the process once it has as many as `expected`, or after a
// second: a joined thread may still be listed for a moment after it ended.
std::size_t threadsSettlingAt(std::size_t expected) {
  std::size_t threads = entriesOf("/proc/self/task");
  for (int i = 0; i < 1000 && threads != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads = entriesOf("/proc/self/task");
  }
  return threads;
}

TEST_F(ChangingTreeTest, StopDuringReadAheadCancelsItLeavingNothingBehind) {
  // 1,110 folders, ten to a folder, three levels deep, a picture in each.
  const std::string tree = root_ + "/Big";
  std::vector<std::string> level{tree};
  for (int depth = 0; depth < 3; ++depth) {
    std::vector<std::string> below;
    for (const std::string& folder : level)
      for (int k = 0; k < 10; ++k) below.push_back(folder + numbered("/d", k));
    for (const std::string& folder : below) {
      fs::create_directories(folder);
      std::ofstream(folder + "/p.jpg") << "p";
    }
    level = std::move(below);
  }
  std::this_thread::sleep_for(kListingSettleTime + std::chrono::milliseconds(30));

  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "listed walk" : "nested walk");
    const std::size_t threads = threadsSettlingAt(1);
    const std::size_t descriptors = entriesOf("/proc/self/fd");
    RealScan scan(root_ + "/app", listed ? tree + "/" : tree);
    ReadAheadUse at_stop;
    std::chrono::steady_clock::time_point stopped{};
    scan.ui.on_each_yield = [&](int) {
      const ReadAheadUse use = scan.files.readAheadUse();
      if (stopped != std::chrono::steady_clock::time_point{} || use.queued == 0) return;
      at_stop = use;
      scan.ui.click(scan.window(), "Cmd_Stop");
      stopped = std::chrono::steady_clock::now();
    };
    ASSERT_TRUE(scan.clickScanStart());
    const auto taken = std::chrono::steady_clock::now() - stopped;
    ASSERT_GT(at_stop.threads, 0);
    // Stop cancels the read-ahead instead of draining it.  How long the
    // window goes without its event loop is a figure of the scan benchmark;
    // a wall-clock bound of one frame here fails on a loaded machine, so this
    // bound only catches a Stop that waits for the remaining folders' reads.
    EXPECT_LT(taken, std::chrono::seconds(1));
    EXPECT_TRUE(scan.window().command("Scan_Start").enabled());
    EXPECT_EQ(scan.files.readAheadUse().threads, 0);
    EXPECT_EQ(threadsSettlingAt(threads), threads);
    EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
  }
}

}  // namespace
}  // namespace rindova

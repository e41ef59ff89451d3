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
#include <filesystem>
#include <fstream>

#include "platform/fake/recording_window_services.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"

namespace rindova {
namespace {

namespace fs = std::filesystem;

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
    PosixFileServices files(root_ + "/app");
    RecordingWindowServices ui;
    SharedValues shared;
    MainWindow main(files, ui, shared);
    main.start();
    ui.tick(main.window(), "Timer1");
    for (int k = 0; k < 5; ++k) main.window().checkBox("PCheck", k).setValue(1);
    main.window().textBox("txt_Folder").setText(folder);
    if (stop_at_yield)
      ui.atYield(ui.yields + stop_at_yield, [&] { ui.click(main.window(), "Cmd_Stop"); });
    EXPECT_TRUE(ui.click(main.window(), "Scan_Start"));
    EXPECT_TRUE(main.window().command("Scan_Start").enabled());
    std::vector<std::string> found;
    for (std::size_t n = 1; n <= shared.FileList.count(); ++n)
      found.emplace_back(shared.FileList.at(n));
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

}  // namespace
}  // namespace rindova

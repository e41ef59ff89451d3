#pragma once

// A main window on the in-memory file system and the recording window
// system, with helpers to arrange trees and settings and to read what the
// program wrote.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/result_list_file.h"
#include "platform/fake/memory_file_services.h"
#include "platform/fake/recording_window_services.h"
#include "search/main_window.h"

namespace rindova {
// A check box's value in a failure message.
inline void PrintTo(CheckValue value, std::ostream* out) {
  switch (value) {
    case CheckValue::Unticked:
      *out << "Unticked";
      return;
    case CheckValue::Ticked:
      *out << "Ticked";
      return;
    case CheckValue::Greyed:
      *out << "Greyed";
      return;
  }
  *out << "CheckValue " << static_cast<int>(value);
}
}  // namespace rindova

namespace rindova::testing {

// A main window of its own on the given file services (a faulty one, a real
// disk, or the same files for a later start), started, with its start-up
// reload run.
struct StartedWindow {
  explicit StartedWindow(FileServices& files) : main(files, ui, shared) {
    main.start();
    ui.tick(main.window(), "Timer1");
  }
  Window& window() { return main.window(); }
  MainState& state() { return main.state(); }

  // A scan of folder for the JPG type only.
  void scanJpegs(const std::string& folder) {
    for (int k = 0; k < 5; ++k)
      window().checkBox("PCheck", k).setValue(k == 1 ? CheckValue::Ticked : CheckValue::Unticked);
    window().textBox("txt_Folder").setText(folder);
    ui.click(window(), "Scan_Start");
  }

  RecordingWindowServices ui;
  SharedValues shared;
  MainWindow main;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MemoryFileServices files{"/app"};
  RecordingWindowServices ui;
  SharedValues shared;
  MainWindow main{files, ui, shared};

  void SetUp() override { files.addFolder("/app"); }

  // Loads the window and lets the start-up reload run.
  void start() {
    main.start();
    ui.tick(window(), "Timer1");
  }

  Window& window() { return main.window(); }
  MainState& state() { return main.state(); }

  // Ticks exactly the given type boxes and sets the search folder.
  void criteria(const std::vector<int>& types, const std::string& folder) {
    for (int k = 0; k < 5; ++k) window().checkBox("PCheck", k).setValue(CheckValue::Unticked);
    for (int k : types) window().checkBox("PCheck", k).setValue(CheckValue::Ticked);
    window().textBox("txt_Folder").setText(folder);
  }

  void sizeRange(const std::string& from, const std::string& to) {
    window().checkBox("Chk_Size").setValue(CheckValue::Ticked);
    window().textBox("T_From").setText(from);
    window().textBox("T_To").setText(to);
  }

  bool scan() { return ui.click(window(), "Scan_Start"); }

  // The paths of the result list file, record by record.
  std::vector<std::string> listFile() {
    std::vector<std::string> paths;
    auto bytes = files.content("/app/Rindova.pth");
    if (!bytes) return paths;
    for (std::size_t at = 0; at + 255 <= bytes->size(); at += 255)
      paths.push_back(decodeRecord(bytes->substr(at, 255)));
    return paths;
  }

  std::vector<std::string> fileList() {
    std::vector<std::string> paths;
    for (std::size_t n = 1; n <= shared.FileList.count(); ++n)
      paths.emplace_back(shared.FileList.at(n));
    return paths;
  }

  // n files /photos/img<i>.jpg.
  void photos(int n, const std::string& folder = "/photos") {
    files.addFolder(folder);
    for (int i = 1; i <= n; ++i) files.addFile(folder + "/img" + std::to_string(i) + ".jpg", "x");
  }

  // A result list file of n records naming /photos/img<i>.jpg.
  void listOf(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) bytes += recordText("/photos/img" + std::to_string(i) + ".jpg");
    files.addFile("/app/Rindova.pth", bytes);
  }

  bool enabled(std::string_view name) { return window().control(name).enabled(); }
  std::string caption(std::string_view name) { return window().command(name).caption(); }
};

}  // namespace rindova::testing

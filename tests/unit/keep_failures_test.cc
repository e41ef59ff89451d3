// Every failure to keep the stored files is told once, after the scan that
// found it (or at once after a destination pick), in the program's own
// Japanese; the scan itself runs to its end and shows every result.

#include "core/keep_failures.h"

#include <gtest/gtest.h>

#include <functional>

#include "main_window_fixture.h"
#include "platform/fake/faulty_file_services.h"

namespace rindova::testing {
namespace {

const std::string kList = "/app/Rindova.pth";
const std::string kSettings = "/app/Rindova.ini";

struct KeepCase {
  const char* name;
  std::function<void(MemoryFileServices&, FaultyFileServices&)> arrange;
  std::vector<std::string> messages;  // after the first scan of 200 matches
  int records_kept;
};

class KeepFailureTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepFailureTest, ToldOnceAfterTheScan) {
  const KeepCase& c = GetParam();
  MemoryFileServices memory("/app");
  memory.addFolder("/app");
  for (int i = 1; i <= 200; ++i) memory.addFile("/photos/img" + std::to_string(i) + ".jpg", "x");
  FaultyFileServices faulty(memory);
  c.arrange(memory, faulty);
  StartedWindow w(faulty);
  w.scanJpegs("/photos");
  EXPECT_EQ(w.state().FileCount, 200) << "the scan runs to its end";
  EXPECT_EQ(w.ui.messages, c.messages);
  EXPECT_EQ(memory.content(kList).value_or("").size() / 255,
            static_cast<std::size_t>(c.records_kept));
  EXPECT_TRUE(w.window().command("Scan_Start").enabled());
  w.ui.click(w.window(), "Scan_Start");
  EXPECT_EQ(w.ui.messages, c.messages) << "nothing more on later scans";
}

std::string notKept(const std::string& kept_line = "") {
  return std::string(kListNotKeptMessage) + kept_line + kList;
}
const std::string kSettingsMessage = std::string(kSettingsNotKeptMessage) + kSettings;

INSTANTIATE_TEST_SUITE_P(
    Table, KeepFailureTest,
    ::testing::Values(
        KeepCase{"EverythingKept", [](MemoryFileServices&, FaultyFileServices&) {}, {}, 200},
        KeepCase{"FullDisk",
                 [](MemoryFileServices&, FaultyFileServices& f) { f.setDiskFull(true); },
                 {notKept(), kSettingsMessage},
                 0},
        // The count the message gives is the truth: the file keeps a prefix.
        KeepCase{"DiskFullMidScan",
                 [](MemoryFileServices&, FaultyFileServices& f) { f.failWriteRecordCall(50); },
                 {notKept("保存できたのは 200 件中 49 件です。\n")},
                 49},
        KeepCase{"ReadOnlySettings",
                 [](MemoryFileServices& m, FaultyFileServices&) {
                   m.addFile(kSettings, "[Section]\r\n");
                   m.setReadOnly(kSettings);
                 },
                 {kSettingsMessage},
                 200},
        // The application folder has gone (a missing home): nothing can be made.
        KeepCase{"MissingFolder",
                 [](MemoryFileServices& m, FaultyFileServices&) { m.remove("/app"); },
                 {notKept(), kSettingsMessage},
                 0},
        KeepCase{"HeldByAnotherCopy",
                 [](MemoryFileServices&, FaultyFileServices& f) { f.setHeldElsewhere(true); },
                 {std::string(kListHeldMessage) + kList},
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A destination pick that cannot be kept is told at once; a later scan
// whose criteria cannot be kept either says nothing more about it.
TEST(KeepFailure, DestinationPickIsToldAtOnceAndOnlyOnce) {
  MemoryFileServices memory("/app");
  memory.addFolder("/app");
  memory.addFile("/photos/a.jpg", "x");
  memory.addFile(kSettings, "[Section]\r\n");
  memory.setReadOnly(kSettings);
  StartedWindow w(memory);
  w.ui.folder_answers.push_back("/out");
  w.ui.click(w.window(), "Cmd_Copy");
  EXPECT_EQ(w.ui.messages, std::vector<std::string>{kSettingsMessage});
  w.scanJpegs("/photos");
  EXPECT_EQ(w.ui.messages, std::vector<std::string>{kSettingsMessage});
}

}  // namespace
}  // namespace rindova::testing

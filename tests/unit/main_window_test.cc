/*
 * Drives the main window through loading, settings, enabling rules, zoom animations and its ways
 * of ending, on in-memory files and a recording window system. Stored settings, other copies and
 * the pointer position are arranged before start(), because loading reads them. start() also fires
 * Timer1 once to run the start-up reload, and scans are refused until that has happened. Tests
 * that interrupt a scan act from ui.on_each_yield, which is called while the scan is under way.
 * The static placement arithmetic is tested without a window.
 */
#include "search/main_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "browse/thumbnail_grid.h"
#include "case_name.h"
#include "main_window_fixture.h"
#include "search/main_window_layout.h"
#include "shell/settings_file.h"

namespace rindova::testing {
namespace {

// Half of the spare width and a third of the spare height: (15360 - 9090) / 2 = 3135 and (11520 -
// 8475) / 3 = 1015. For the oversized window, -91 / 2 gives -45 and -476 / 3 gives -158.
TEST(Centring, PlacesTheWindowAcrossTheMiddleAndAThirdDown) {
  EXPECT_EQ(MainWindow::centredPosition({15360, 11520}, {9090, 8475}), (Point{3135, 1015}));
  EXPECT_EQ(MainWindow::centredPosition({19200, 16200}, {9090, 8475}), (Point{5055, 2575}));
  // A window larger than the screen goes above and left of it, truncated toward zero.
  EXPECT_EQ(MainWindow::centredPosition({9000, 8000}, {9091, 8476}), (Point{-45, -158}));
}

// One row of the table: taken holds the positions of the other copies' windows, and expected is
// where the new one must go.
struct CascadeCase {
  const char* name;
  std::vector<Point> taken;
  Point expected;
};

// Found by GoogleTest through argument-dependent lookup, so a failure shows the row's name instead
// of the raw bytes of the struct.
void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

class Cascade : public ::testing::TestWithParam<CascadeCase> {};

// A 9090 x 8475 window wanted at (3135, 1015) on a 15360 x 11520 screen,
// stepping 300 twips.
TEST_P(Cascade, MovesOffTheWindowsOfOtherCopies) {
  const CascadeCase& c = GetParam();
  EXPECT_EQ(MainWindow::cascadedPosition({3135, 1015}, {9090, 8475}, c.taken, {15360, 11520}, 300),
            c.expected);
}

// The same place means less than 15 twips off: (3145, 1005) is 10 away and counts, (3150, 1015) is
// 15 away and does not. The "two cascaded already" row lists the further window first, so one pass
// through the list in its given order would stop at the taken (3435, 1315). In the last two rows
// the step after (4935, 2815) would put the bottom edge at 3115 + 8475 = 11590, below 11520, so
// the search starts again at the corner.
INSTANTIATE_TEST_SUITE_P(
    Table, Cascade,
    ::testing::Values(
        CascadeCase{"alone", {}, {3135, 1015}},
        CascadeCase{"another elsewhere", {{0, 0}, {3435, 1315}}, {3135, 1015}},
        CascadeCase{"another in the same place", {{3135, 1015}}, {3435, 1315}},
        CascadeCase{"within a pixel counts as the same place", {{3145, 1005}}, {3435, 1315}},
        CascadeCase{"a pixel apart does not", {{3150, 1015}}, {3135, 1015}},
        CascadeCase{"two cascaded already", {{3435, 1315}, {3135, 1015}}, {3735, 1615}},
        CascadeCase{"off the bottom: back to the corner",
                    {{3135, 1015},
                     {3435, 1315},
                     {3735, 1615},
                     {4035, 1915},
                     {4335, 2215},
                     {4635, 2515},
                     {4935, 2815}},
                    {0, 0}},
        CascadeCase{"from the corner on, past those there",
                    {{3135, 1015},
                     {3435, 1315},
                     {3735, 1615},
                     {4035, 1915},
                     {4335, 2215},
                     {4635, 2515},
                     {4935, 2815},
                     {0, 0},
                     {300, 300}},
                    {600, 600}}),
    [](const auto& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names, so the spaces and
      // colons become underscores. The cast is needed because isalnum is undefined for negative
      // char values.
      for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(Cascade, AWindowLargerThanTheScreenStaysInTheCornerTakenThere) {
  // No step from the corner fits, since 300 + 8475 is beyond 8000, so the search must settle for
  // the taken corner rather than go round forever.
  EXPECT_EQ(MainWindow::cascadedPosition({0, 0}, {9090, 8475}, {{0, 0}}, {9000, 8000}, 300),
            (Point{0, 0}));
}

TEST_F(MainWindowTest, ASecondCopyWhereTheFirstStandsCascades) {
  ui.setOtherCopies({{3135, 1015}});
  start();
  EXPECT_EQ(window().positionTwips(), (Point{3435, 1315}));
}

// The destination falls back to the application folder, and loading alone must not create the
// settings file.
TEST_F(MainWindowTest, LoadWithoutSettingsFileGivesEmptyCriteria) {
  start();
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(window().checkBox("PCheck", k).value(), CheckValue::Unticked);
  EXPECT_EQ(window().checkBox("Chk_Size").value(), CheckValue::Unticked);
  EXPECT_EQ(window().textBox("txt_Folder").text(), "");
  EXPECT_EQ(window().textBox("T_From").text(), "");
  EXPECT_EQ(window().textBox("T_To").text(), "");
  EXPECT_EQ(shared.CopyFolder, "/app");
  EXPECT_EQ(window().label("lbl_CopyF").caption(), "/app");
  EXPECT_FALSE(files.exists("/app/Rindova.ini"));
  EXPECT_EQ(window().positionTwips(), (Point{3135, 1015}));
}

// A row with expected_text checks a text box and its expected_value is ignored; a null
// expected_text marks a check box row. Index -1 is for a control that is not part of an array.
struct StoredCase {
  const char* key;
  const char* value;
  const char* control;
  int index;
  CheckValue expected_value;  // check boxes
  const char* expected_text;  // text boxes
};

class StoredSettingsTest : public MainWindowTest,
                           public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettingsTest, LoadShowsWhatWasStored) {
  const auto& c = GetParam();
  // Written before start(), since the settings are read while the window loads.
  WriteIni(files, "Section", c.key, c.value, "/app/Rindova.ini");
  start();
  if (c.expected_text)
    EXPECT_EQ(window().textBox(c.control).text(), c.expected_text);
  else
    EXPECT_EQ(window().checkBox(c.control, c.index).value(), c.expected_value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredSettingsTest,
    ::testing::Values(StoredCase{"PIC1", "1", "PCheck", 1, CheckValue::Ticked, nullptr},
                      StoredCase{"PIC1", "0", "PCheck", 1, CheckValue::Unticked, nullptr},
                      StoredCase{"PIC1", "", "PCheck", 1, CheckValue::Unticked, nullptr},
                      StoredCase{"PIC2", "abc", "PCheck", 2, CheckValue::Unticked, nullptr},
                      StoredCase{"PIC1", "1.9", "PCheck", 1, CheckValue::Ticked, nullptr},
                      StoredCase{"PIC4", "5", "PCheck", 4, CheckValue::Unticked, nullptr},
                      StoredCase{"PIC0", "-1", "PCheck", 0, CheckValue::Unticked, nullptr},
                      StoredCase{"PIC3", "2", "PCheck", 3, CheckValue::Greyed, nullptr},
                      StoredCase{"Size", "1", "Chk_Size", -1, CheckValue::Ticked, nullptr},
                      StoredCase{"From", "0", "T_From", -1, CheckValue::Unticked, ""},
                      StoredCase{"From", "15", "T_From", -1, CheckValue::Unticked, "15"},
                      StoredCase{"From", "abc", "T_From", -1, CheckValue::Unticked, ""},
                      StoredCase{"To", "9999999", "T_To", -1, CheckValue::Unticked, ""},
                      StoredCase{"To", "300", "T_To", -1, CheckValue::Unticked, "300"},
                      StoredCase{"To", "0", "T_To", -1, CheckValue::Unticked, ""},
                      StoredCase{"Path", "/home/u/写真", "txt_Folder", -1, CheckValue::Unticked,
                                 "/home/u/写真"}),
    [](const auto& row) { return std::string(row.param.key) + "_" + caseName(row.param.value); });

TEST_F(MainWindowTest, StoredDestinationBecomesCopyFolder) {
  WriteIni(files, "Section", "CopyF", "/tmp/Out", "/app/Rindova.ini");
  start();
  EXPECT_EQ(shared.CopyFolder, "/tmp/Out");
  EXPECT_EQ(window().label("lbl_CopyF").caption(), "/tmp/Out");
}

TEST_F(MainWindowTest, EnablingRulesAfterLoad) {
  // With Size stored as 1 the two bounds must be enabled from the start, without a click on
  // Chk_Size. The paging controls stay off because there are no results.
  WriteIni(files, "Section", "Size", "1", "/app/Rindova.ini");
  start();
  for (const char* on : {"Scan_Start", "Chk_Size", "txt_Folder", "Cmd_Folder", "Cmd_Copy",
                         "Cmd_End", "lbl_URL", "T_From", "T_To"})
    EXPECT_TRUE(enabled(on)) << on;
  for (const char* off : {"Cmd_Stop", "P_HScroll", "Cmd_Next", "Cmd_Page", "Cmd_Befor"})
    EXPECT_FALSE(enabled(off)) << off;
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(window().checkBox("PCheck", k).enabled());
  EXPECT_FALSE(window().control("Timer1").enabled());  // it ran once
}

TEST_F(MainWindowTest, NoScanBeforeTheStartupReloadHasFinished) {
  photos(3);
  // Calls main.start() directly, not the fixture's start(), so that the timer has not fired and
  // the reload is still pending.
  main.start();
  criteria({1}, "/photos");
  EXPECT_FALSE(scan());
  ui.tick(window(), "Timer1");
  EXPECT_TRUE(scan());
  EXPECT_EQ(state().FileCount, 3);
}

TEST_F(MainWindowTest, LoadInitialisesEveryButtonInControlOrder) {
  start();
  auto& fake = dynamic_cast<FakeWindow&>(window());
  EXPECT_EQ(fake.initialized,
            (std::vector<std::string>{"Cmd_Folder", "Scan_Start", "Cmd_Stop", "Cmd_Copy",
                                      "Cmd_Befor", "Cmd_Page", "Cmd_Next", "Cmd_End"}));
}

// The cells form 14 columns and 7 rows, 40 apart from an offset of 8: cell 14 is at 8 + 13 * 40 =
// 528, and cell 85 = 6 * 14 + 1 starts the last row at 8 + 6 * 40 = 248.
TEST_F(MainWindowTest, BuildGridPlacesNinetyEightCells) {
  start();
  struct {
    int n;
    Point at;
  } cells[] = {{1, {8, 8}}, {14, {528, 8}}, {15, {8, 48}}, {85, {8, 248}}, {98, {528, 248}}};
  for (auto c : cells) {
    EXPECT_EQ(window().picture("pImage", c.n).position(), c.at) << c.n;
    EXPECT_TRUE(window().picture("pImage", c.n).visible());
  }
  EXPECT_FALSE(dynamic_cast<FakeWindow&>(window()).hasControl("pImage", 99));
}

TEST_F(MainWindowTest, SizeBoxEnablesTheBounds) {
  start();
  ASSERT_FALSE(enabled("T_From"));
  ui.toggle(window(), "Chk_Size");
  EXPECT_TRUE(enabled("T_From"));
  EXPECT_TRUE(enabled("T_To"));
  ui.toggle(window(), "Chk_Size");
  EXPECT_FALSE(enabled("T_From"));
  EXPECT_FALSE(enabled("T_To"));
}

TEST_F(MainWindowTest, ZoomsOpenFromThePointerAndClosesBackToIt) {
  ui.setCursor(Point{800, 600});
  start();
  ASSERT_EQ(ui.animations.size(), 1u);
  EXPECT_EQ(ui.animations[0].first, (Rect{800, 600, 800, 600}));
  EXPECT_EQ(ui.animations[0].second, window().outerRectPixels());
  // Moved away before closing, so the closing zoom has to use the position remembered at the
  // start.
  ui.setCursor(Point{5, 5});
  ui.click(window(), "Cmd_End");
  ASSERT_EQ(ui.animations.size(), 2u);
  EXPECT_EQ(ui.animations[1].second, (Rect{800, 600, 800, 600}));
}

TEST_F(MainWindowTest, PointerThatCannotBeReadAnchorsAtTheCorner) {
  ui.setCursor(std::nullopt);
  start();
  EXPECT_EQ(ui.animations[0].first, (Rect{0, 0, 0, 0}));
  // 70000 does not fit in 16 bits but 3 does; the two coordinates are stored separately, so only
  // CurX keeps its old value.
  ui.setCursor(Point{70000, 3});
  MainWindow other{files, ui, shared};
  // Set to a known value, because this second window shares the same values and CurX has to be
  // seen unchanged.
  shared.CurX = 0;
  other.start();
  EXPECT_EQ(shared.CurX, 0);  // beyond 16 bits: left as it was
  EXPECT_EQ(shared.CurY, 3);
}

TEST_F(MainWindowTest, EndDuringAScanKeepsEveryRecordFound) {
  photos(10);
  start();
  criteria({1}, "/photos");
  ui.on_each_yield = [&](int) {
    // Ends the program from inside the scan. The four records must already be in the list file or
    // be written on the way out.
    if (state().FileCount == 4) ui.click(window(), "Cmd_End");
  };
  scan();
  EXPECT_EQ(ui.end_calls, 1);
  EXPECT_EQ(listFile().size(), 4u);
  EXPECT_FALSE(dynamic_cast<FakeWindow&>(window()).loaded());
  // The handler would otherwise still fire if the next window yields, and the old state's count of
  // 4 would make it click the closed window's button.
  ui.on_each_yield = nullptr;
  // The next start reloads them.
  SharedValues next_shared;
  // Same files but new shared values, so the four results can only come from the list file.
  MainWindow next{files, ui, next_shared};
  next.start();
  ui.tick(next.window(), "Timer1");
  EXPECT_EQ(next.state().FileCount, 4);
}

TEST_F(MainWindowTest, TitleBarCloseEndsTheProgramAndTheScan) {
  photos(10);
  start();
  criteria({1}, "/photos");
  ui.on_each_yield = [&](int) {
    if (state().FileCount == 2) ui.closeBox(window());
  };
  scan();
  EXPECT_EQ(ui.end_calls, 1);
  // Closing must also stop the scan: the flag is down once scan() returns, and the list holds just
  // the two records found by then.
  EXPECT_FALSE(state().Scanning);
  EXPECT_EQ(listFile().size(), 2u);
}

TEST_F(MainWindowTest, LinkLabelOpensTheAddressUnderTheBusyPointer) {
  start();
  ui.click(window(), "lbl_URL");
  EXPECT_EQ(ui.opened_urls, std::vector<std::string>{std::string(kMakerUrl)});
  // The pointer has to be put back after the address is opened, so the last entry must be Default.
  EXPECT_EQ(ui.app_pointers, (std::vector<Pointer>{Pointer::Busy, Pointer::Default}));
}

}  // namespace
}  // namespace rindova::testing

namespace rindova::testing {
namespace {

TEST_F(MainWindowTest, SettingsFileOfGarbageGivesDefaults) {
  std::string garbage;
  // 7919 is odd, so every run of 256 steps yields each byte value once, including zero bytes and
  // line ends, and the content is the same in every run.
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  files.addFile("/app/Rindova.ini", garbage);
  start();
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(window().checkBox("PCheck", k).value(), CheckValue::Unticked);
  EXPECT_EQ(shared.CopyFolder, "/app");
}

TEST_F(MainWindowTest, HugeStoredValuesComeBackCutAndManyKeysAreFine) {
  std::string content = "[Section]\r\n";
  for (int i = 0; i < 10000; ++i) content += "Key" + std::to_string(i) + "=v\r\n";
  // PIC3 comes after the megabyte line, so reading it shows that an overlong value does not spoil
  // the lines that follow.
  content += "Path=/" + std::string(1 << 20, 'p') + "\r\nPIC3=1\r\n";
  files.addFile("/app/Rindova.ini", content);
  start();
  // The value comes back cut to 4095 bytes: the slash and 4094 letters.
  EXPECT_EQ(window().textBox("txt_Folder").text(), "/" + std::string(4094, 'p'));
  EXPECT_EQ(window().checkBox("PCheck", 3).value(), CheckValue::Ticked);
}

}  // namespace
}  // namespace rindova::testing

/*
 * Checks that the recording fake of the window layer keeps control kinds apart. One test builds
 * the main and the viewer window from their designs and uses each control through the look-up of
 * its declared kind; the other asks for main window controls under a wrong kind and expects the
 * process to die. Both need only a design and a handler, with no files behind them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "browse/image_viewer_layout.h"
#include "platform/fake/recording_window_services.h"
#include "search/main_window_layout.h"

namespace rindova::testing {
namespace {

// createWindow wants a handler; this one drops its events, so setting values in a test starts no
// program logic.
class NoEvents : public EventHandler {
 public:
  void handleEvent(const Event&) override {}
};

// Every control answers to the look-up of its own kind, as in the real
// backend.
TEST(RecordingWindows, EachControlAnswersToItsOwnKind) {
  RecordingWindowServices ui;
  NoEvents handler;
  for (const WindowDesign* design : {&mainWindowDesign(), &viewerWindowDesign()}) {
    auto window = ui.createWindow(*design, handler);
    for (const ControlDesign& c : design->controls) {
      SCOPED_TRACE(c.name);
      switch (c.kind) {
        case ControlKind::Command:
          window->command(c.name).setCaption("x");
          EXPECT_EQ(window->command(c.name).caption(), "x");
          EXPECT_TRUE(window->isCommand(window->control(c.name)));
          break;
        case ControlKind::CheckBox:
          // The index goes with the name because boxes can share a name, as PCheck 0 to 4 do.
          window->checkBox(c.name, c.index).setValue(CheckValue::Ticked);
          EXPECT_TRUE(window->checkBox(c.name, c.index).ticked());
          break;
        case ControlKind::TextBox:
          window->textBox(c.name).setText("x");
          EXPECT_EQ(window->textBox(c.name).text(), "x");
          break;
        case ControlKind::Label:
          window->label(c.name).setCaption("x");
          EXPECT_EQ(window->label(c.name).caption(), "x");
          break;
        case ControlKind::PictureBox:
        case ControlKind::Image:
          // No decoder is set and no such file was added, yet the load must succeed: tests that
          // want failing pictures install their own decoder.
          EXPECT_TRUE(window->picture(c.name, c.index).loadPicture("/p/a.jpg"));
          break;
        case ControlKind::HScrollBar:
          EXPECT_TRUE(window->scrollBar(c.name).setValue(1));
          break;
        case ControlKind::Timer:
          window->timer(c.name).setEnabled(true);
          break;
        case ControlKind::Frame:
        case ControlKind::Line:
          // Only the untyped look-up is tried for these two kinds, and what it finds must not pass
          // for a command.
          EXPECT_FALSE(window->isCommand(window->control(c.name)));
          break;
      }
    }
  }
}

// A look-up under another kind stops the test run, as it stops the program:
// a label read as a text box must not pass here and crash there.
TEST(RecordingWindowsDeathTest, LookUpUnderAnotherKindAborts) {
  RecordingWindowServices ui;
  NoEvents handler;
  auto window = ui.createWindow(mainWindowDesign(), handler);
  const struct {
    const char* what;
    // Held as a function so that the abort happens inside EXPECT_DEATH and not while the table is
    // built.
    std::function<void()> look_up;
  } cases[] = {
      {"label as text box", [&] { window->textBox("lbl_F_Cnt"); }},
      {"text box as label", [&] { window->label("txt_Folder"); }},
      {"command as label", [&] { window->label("Cmd_Page"); }},
      {"label as command", [&] { window->command("lbl_CopyF"); }},
      {"check box as scroll bar", [&] { window->scrollBar("Chk_Size"); }},
      {"scroll bar as check box", [&] { window->checkBox("P_HScroll"); }},
      {"image cell as check box", [&] { window->checkBox("pImage", 1); }},
      {"picture box as timer", [&] { window->timer("Pic_BK"); }},
      {"timer as picture", [&] { window->picture("Timer1"); }},
      {"frame as label", [&] { window->label("GFXFrameX1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The look-up dies in a child process, so the window stays usable for the next row. The text
    // must match too: an abort with another message fails the row.
    EXPECT_DEATH(c.look_up(), "not of the kind asked for");
  }
}

}  // namespace
}  // namespace rindova::testing

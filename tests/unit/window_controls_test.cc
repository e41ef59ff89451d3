/*
 * Checks that the control handles of the main and viewer windows bind to a matching design and end
 * the program on a mismatch. Each case damages one control in a new design, builds the window from
 * it and then constructs the handles.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "browse/image_viewer.h"
#include "browse/image_viewer_layout.h"
#include "core/main_controls.h"
#include "platform/fake/recording_window_services.h"
#include "search/main_window_layout.h"

namespace rindova::testing {
namespace {

class NoEvents : public EventHandler {
 public:
  void handleEvent(const Event&) override {}
};

ControlDesign& controlNamed(WindowDesign& design, const std::string& name, int index = -1) {
  for (ControlDesign& c : design.controls)
    if (c.name == name && c.index == index) return c;
  // The failure is recorded but does not stop the test, and the caller goes on to change the first
  // control instead; the list must not be empty.
  ADD_FAILURE() << "no control " << name;
  return design.controls.front();
}

// The handles are taken when the window loads, so a design and a handler
// that disagree on a control's name or kind stop the program there.
TEST(WindowControlsDeathTest, HandlesFailAtLoadWhenTheDesignDisagrees) {
  const struct {
    const char* what;
    std::function<void(WindowDesign&)> change;
  } cases[] = {
      {"count label renamed",
       [](WindowDesign& d) { controlNamed(d, "lbl_F_Cnt").name = "lbl_Cnt"; }},
      {"size box made a label",
       [](WindowDesign& d) { controlNamed(d, "Chk_Size").kind = ControlKind::Label; }},
      {"last type box missing", [](WindowDesign& d) { controlNamed(d, "PCheck", 4).index = 5; }},
      {"timer renamed", [](WindowDesign& d) { controlNamed(d, "Timer1").name = "Timer2"; }},
  };
  RecordingWindowServices ui;
  NoEvents handler;
  {
    auto window = ui.createWindow(mainWindowDesign(), handler);
    const MainControls controls(*window);
    EXPECT_EQ(&controls.count, &window->label("lbl_F_Cnt"));
    EXPECT_EQ(controls.types[4], &window->checkBox("PCheck", 4));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowDesign design = mainWindowDesign();
    c.change(design);
    auto window = ui.createWindow(design, handler);
    // Runs in a child process, so the remaining cases still get their turn. The braces matter:
    // MainControls(*window); would declare a pointer named window and construct nothing. Creating
    // the window stays outside, as only the handles are expected to fail.
    EXPECT_DEATH(MainControls{*window}, "has no control|not of the kind asked for");
  }
  WindowDesign viewer = viewerWindowDesign();
  controlNamed(viewer, "Pic_A").kind = ControlKind::Label;
  auto window = ui.createWindow(viewer, handler);
  EXPECT_DEATH(ViewerControls{*window}, "not of the kind asked for");
}

}  // namespace
}  // namespace rindova::testing

#pragma once

// A window system for tests: windows built from the same layout tables as
// the real ones, controls of the kind their design gives (a look-up under
// another kind aborts, as in the real backend) that remember what was set,
// a record of what the program showed (messages, animations, opened
// addresses, pictures loaded), and a yield that runs scripted user actions,
// so that re-entrant handlers (a Stop click inside the walk, a page request
// inside a page display) are tested deterministically.
//
// User actions (click, dblClick, mouseDown, mouseMove, change a scroll bar)
// go through the same rule as real input: a disabled control receives none.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_services.h"

namespace rindova {

class FakeWindow;

class RecordingWindowServices : public WindowServices {
 public:
  RecordingWindowServices();
  ~RecordingWindowServices() override;

  // --- WindowServices -----------------------------------------------------
  std::unique_ptr<Window> createWindow(const WindowDesign& design, EventHandler& handler) override;
  void yield() override;
  void setBeforeEvents(std::function<void()> before_events) override {
    before_events_ = std::move(before_events);
  }
  Size screenTwips() const override { return screen_; }
  int twipsPerPixelX() const override { return kTwipsPerPixel; }
  int twipsPerPixelY() const override { return kTwipsPerPixel; }
  std::optional<Point> cursorPosition() const override { return cursor_; }
  Rect workAreaPixels() const override {
    return work_area_.value_or(WindowServices::workAreaPixels());
  }
  std::vector<Point> otherCopiesWindowCorners() const override { return other_copies_; }
  void messageBox(std::string_view text) override;
  std::string chooseFolder(Window& owner, std::string_view title) override;
  void openUrl(std::string_view url) override;
  void setAppPointer(Pointer pointer) override;
  void animateRects(const Rect& from, const Rect& to) override;
  void prefetchCellPictures(std::span<const std::string> paths) override;
  void prefetchNextPage(std::span<const std::string> paths) override;
  void endProgram() override { ++end_calls; }

  // --- What the test arranges ---------------------------------------------
  void setScreenTwips(Size size) { screen_ = size; }
  void setCursor(std::optional<Point> point) { cursor_ = point; }
  // A work area short of the screen, as under a window manager with a panel.
  void setWorkArea(Rect area) { work_area_ = area; }
  // The main windows of other copies of the program, by their corners in twips.
  void setOtherCopies(std::vector<Point> corners) { other_copies_ = std::move(corners); }
  // Decides what loadPicture gives for a path: its size, or nullopt when the
  // file cannot be decoded.  By default every non-empty path decodes as 32x32.
  std::function<std::optional<Size>(std::string_view path)> decoder;
  // Answers of the folder chooser, in order; "" (cancel) when none is left.
  std::deque<std::string> folder_answers;
  // Runs at the n-th yield (counted from 1 since the services were made).
  void atYield(int n, std::function<void()> action);
  // Runs at every yield, after the numbered actions.
  std::function<void(int yield_number)> on_each_yield;
  // Yields handle events (the before-events work, the numbered actions due
  // by then, on_each_yield) only when their number is a multiple of this,
  // as a time-sliced event loop runs only on some of them.
  int events_every = 1;
  // Runs once each time a window is shown modally; the window unloads itself
  // afterwards if the action left it loaded.
  std::function<void(FakeWindow&)> on_modal;
  // Runs inside every message box (the box is modal, so handlers may run).
  std::function<void(std::string_view text)> on_message;

  // --- User actions ---------------------------------------------------------
  // Each returns false, delivering nothing, when the control is disabled
  // (or its window is not loaded).
  bool click(Window& window, std::string_view control, int index = -1);
  bool dblClick(Window& window, std::string_view control, int index);
  bool mouseDown(Window& window, std::string_view control, int index, MouseButton button);
  bool mouseMove(Window& window, std::string_view control, int index = -1);
  // Ticks / unticks a check box as the user would: value then Click.
  bool toggle(Window& window, std::string_view control, int index = -1);
  // Moves the scroll bar's thumb to value, as a drag ends: one Change.
  bool drag(Window& window, std::string_view control, int value);
  // Fires a timer's tick when it is enabled.
  bool tick(Window& window, std::string_view control);
  // The title-bar close.
  void closeBox(Window& window);
  // A key the window handles itself (a KeyDown of the window).
  void key(Window& window, Key key);
  // A key on a control that has the keyboard (Enter in a text box, a key on
  // the grid); false when the control is disabled.
  bool key(Window& window, std::string_view control, Key key);

  // --- What the program did -------------------------------------------------
  int yields = 0;
  int end_calls = 0;
  std::vector<std::string> messages;
  std::vector<std::string> chooser_titles;
  std::vector<std::string> opened_urls;
  std::vector<std::pair<Rect, Rect>> animations;
  std::vector<Pointer> app_pointers;
  std::vector<std::string> pictures_loaded;  // every path given to loadPicture
  std::vector<std::vector<std::string>> prefetches;
  std::vector<std::vector<std::string>> next_pages;
  std::vector<std::string> modal_shown;  // window names

 private:
  friend class FakeWindow;
  Size screen_{15360, 11520};
  std::optional<Point> cursor_ = Point{0, 0};
  std::optional<Rect> work_area_;
  std::vector<Point> other_copies_;
  std::map<int, std::vector<std::function<void()>>> yield_actions_;
  std::function<void()> before_events_;
};

// A window built by RecordingWindowServices; tests reach its controls through
// the Window interface and its state through the accessors below.
class FakeWindow : public Window {
 public:
  FakeWindow(RecordingWindowServices& services, const WindowDesign& design, EventHandler& handler);
  ~FakeWindow() override;

  Control& control(std::string_view name, int index = -1) override;
  bool createElement(std::string_view name, int index) override;
  std::vector<Control*> controls() override;
  bool isCommand(const Control& control) const override;
  Point positionTwips() const override { return position_; }
  void moveTwips(Point position) override { position_ = position; }
  Size outerSizeTwips() const override { return outer_twips_; }
  void setOuterSizePixels(Size size) override;
  Size clientSizePixels() const override { return client_pixels_; }
  Rect outerRectPixels() const override;
  void setCaption(std::string_view caption) override { caption_ = caption; }
  std::string caption() const override { return caption_; }
  void setBackColour(Colour colour) override { back_colour_ = colour; }
  void show() override { shown_ = true; }
  void showModal() override;
  void unload() override;

  bool hasControl(std::string_view name, int index = -1) const;
  bool shown() const { return shown_; }
  bool loaded() const { return loaded_; }
  std::optional<Colour> backColour() const { return back_colour_; }
  const WindowDesign& design() const { return design_; }
  // Every Command's initialize() calls, by control name.
  std::vector<std::string> initialized;
  // Delivers an event as the window system would.
  void deliver(const Event& event);

  // The controls' common part; one class of each kind derives from it.
  class FakeControl;

 private:
  FakeControl* find(std::string_view name, int index) const;

  RecordingWindowServices& services_;
  WindowDesign design_;
  EventHandler& handler_;
  std::vector<std::unique_ptr<FakeControl>> controls_;
  Point position_;
  Size outer_twips_;
  Size client_pixels_;
  std::string caption_;
  std::optional<Colour> back_colour_;
  bool shown_ = false;
  bool loaded_ = true;
};

}  // namespace rindova

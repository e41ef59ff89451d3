/*
 * Plays the window system for tests: windows and controls live in memory, requests from the code
 * under test are logged, and user input comes from method calls. A window makes its controls from
 * its design. Input methods and scroll bar changes go through FakeWindow::deliver, which calls the
 * window's handler synchronously and drops the event once the window is unloaded. Modal windows,
 * message boxes, folder choices and yields call hooks or take queued answers set up by the test.
 * Controls refer back to their window and windows to the services, so the services must outlive
 * the windows.
 */
#include "platform/fake/recording_window_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace rindova {

// The state every kind of fake control keeps, and the Control part of it.
// Each kind below adds the interface of its kind, as the real backend's
// controls do, so that a control looked up under the wrong kind (a label as
// a text box) aborts here as it would in the program.
class FakeWindow::FakeControl : public virtual Control {
 public:
  FakeControl(FakeWindow& window, const ControlDesign& design)
      : window_(window),
        design_(design),
        enabled_(design.enabled),
        visible_(design.visible),
        position_{design.left, design.top},
        size_{design.width, design.height},
        pointer_(design.pointer),
        text_(design.caption) {}

  const ControlDesign& design() const { return design_; }

  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool visible() const override { return visible_; }
  void setVisible(bool visible) override { visible_ = visible; }
  Point position() const override { return position_; }
  void move(Point position) override { position_ = position; }
  Size size() const override { return size_; }
  void setPointer(Pointer pointer) override { pointer_ = pointer; }
  Pointer pointer() const override { return pointer_; }

 protected:
  // Scroll bar: each change of the value raises Change.
  bool setBarValue(int value) {
    // While minimum_ is above maximum_ no value passes this test, so changes are refused until the
    // bounds are in order again.
    if (value < minimum_ || value > maximum_) return false;
    // Setting the present value succeeds but raises nothing, so a handler that writes the same
    // value back does not recurse.
    if (value == value_) return true;
    // Stored before the event goes out, because the handler runs inside deliver and may read the
    // bar.
    value_ = value;
    window_.deliver({design_.name, design_.index, EventKind::Change});
    return true;
  }
  bool setBarBound(int& bound, int value) {
    // Bounds are held to the signed 16-bit range, and a refused one changes nothing. The two
    // bounds are not compared with each other, so they may cross while a caller sets them one
    // after the other.
    if (value < -32768 || value > 32767) return false;
    bound = value;
    // A narrower range can move the value and so raise Change: with minimum 0 and value 80,
    // setMaximum(50) brings the value to 50 and sends one event before returning true.
    clampValue();
    return true;
  }
  bool load(std::string_view path) {
    auto& services = window_.services_;
    // Logged before decoding, so failed attempts show up in pictures_loaded too.
    services.pictures_loaded.emplace_back(path);
    // Without a decoder, an empty path fails and any other path counts as a picture of 32 by 32
    // pixels.
    std::optional<Size> decoded = services.decoder ? services.decoder(path)
                                  : path.empty()   ? std::nullopt
                                                   : std::optional<Size>(Size{32, 32});
    // A failure leaves the earlier picture and the control's size in place.
    if (!decoded) return false;
    picture_ = *decoded;
    if (design_.auto_size)
      size_ = {decoded->width * kTwipsPerPixel, decoded->height * kTwipsPerPixel};
    return true;
  }
  void recordInitialize() { window_.initialized.push_back(design_.name); }
  // A picture box that sizes itself to its picture takes this size, in
  // pixels, or its design size.
  void sizeToPicture(std::optional<Size> shown) {
    if (!design_.auto_size) return;
    size_ = shown ? Size{shown->width * kTwipsPerPixel, shown->height * kTwipsPerPixel}
                  : Size{design_.width, design_.height};
  }

 private:
  void clampValue() {
    // std::clamp is undefined when its low bound exceeds its high one, so the bounds are sorted
    // first: minimum 10 and maximum 0 bring a value of 25 to 10.
    int clamped = std::clamp(value_, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    if (clamped != value_) {
      value_ = clamped;
      window_.deliver({design_.name, design_.index, EventKind::Change});
    }
  }

  FakeWindow& window_;
  // A copy, not a reference: createElement builds a control from a local design that is gone when
  // it returns.
  ControlDesign design_;
  bool enabled_;
  bool visible_;
  Point position_;
  Size size_;
  Pointer pointer_;

 protected:
  std::string text_;  // of a text box, a label, a command
  int value_ = 0;     // of a scroll bar
  int minimum_ = 0;
  int maximum_ = 32767;
  // In pixels, while size_ is in twips; empty when no picture is loaded.
  std::optional<Size> picture_;
};

namespace {

using FakeControl = FakeWindow::FakeControl;

// FakeControl and CheckBox share one virtual Control base, so the state methods of FakeControl
// also answer calls made through the CheckBox interface. The other kinds are put together the same
// way.
class FakeCheckBox final : public FakeControl, public CheckBox {
 public:
  using FakeControl::FakeControl;
  CheckValue value() const override { return check_value_; }
  void setValue(CheckValue value) override { check_value_ = value; }

 private:
  CheckValue check_value_ = CheckValue::Unticked;
};

class FakeTextBox final : public FakeControl, public TextBox {
 public:
  using FakeControl::FakeControl;
  std::string text() const override { return text_; }
  void setText(std::string_view text) override { text_ = text; }
};

class FakeLabel final : public FakeControl, public Label {
 public:
  using FakeControl::FakeControl;
  std::string caption() const override { return text_; }
  void setCaption(std::string_view caption) override { text_ = caption; }
};

class FakeScrollBar final : public FakeControl, public ScrollBar {
 public:
  using FakeControl::FakeControl;
  int minimum() const override { return minimum_; }
  int maximum() const override { return maximum_; }
  int value() const override { return value_; }
  bool setMinimum(int minimum) override { return setBarBound(minimum_, minimum); }
  bool setMaximum(int maximum) override { return setBarBound(maximum_, maximum); }
  bool setValue(int value) override { return setBarValue(value); }
};

// A picture box or an image cell.
class FakePicture final : public FakeControl, public PictureHolder {
 public:
  using FakeControl::FakeControl;
  bool loadPicture(std::string_view path) override {
    // On failure the earlier scaling is kept together with the earlier picture.
    if (!load(path)) return false;
    scaled_.reset();
    return true;
  }
  void clearPicture() override {
    picture_.reset();
    scaled_.reset();
    sizeToPicture(std::nullopt);
  }
  bool hasPicture() const override { return picture_.has_value(); }
  std::optional<Size> pictureSize() const override { return picture_; }
  void setFocusRing(std::optional<Rect> area) override { ring_ = area; }
  std::optional<Rect> focusRing() const override { return ring_; }
  // Changes the shown size but not picture_: a 32 by 32 picture shown at 16 by 8 makes an
  // auto-sizing box 16 by 8 pixels, and a later call without a size brings it back to 32 by 32.
  void showScaledTo(std::optional<Size> size) override {
    if (!picture_) return;
    scaled_ = size;
    sizeToPicture(size.value_or(*picture_));
  }

 private:
  std::optional<Size> scaled_;
  std::optional<Rect> ring_;
  // The pixels become the control's position in twips as they are; the window's own position plays
  // no part.
  void moveScreenPixels(Point at) override { move({at.x * kTwipsPerPixel, at.y * kTwipsPerPixel}); }
};

// Holds no clock: the enabled flag stands for running, and a test fires the timer by calling tick.
class FakeTimer final : public FakeControl, public Timer {
 public:
  using FakeControl::FakeControl;
};

class FakeCommand final : public FakeControl, public Command {
 public:
  using FakeControl::FakeControl;
  std::string caption() const override { return text_; }
  void setCaption(std::string_view caption) override { text_ = caption; }
  void initialize() override { recordInitialize(); }
};

// The fake of the design's kind; a frame and a line are plain controls.
std::unique_ptr<FakeControl> makeControl(FakeWindow& window, const ControlDesign& design) {
  // There is no default case, so a compiler that checks enum switches can warn when a new kind has
  // no fake.
  switch (design.kind) {
    case ControlKind::Command:
      return std::make_unique<FakeCommand>(window, design);
    case ControlKind::CheckBox:
      return std::make_unique<FakeCheckBox>(window, design);
    case ControlKind::TextBox:
      return std::make_unique<FakeTextBox>(window, design);
    case ControlKind::Label:
      return std::make_unique<FakeLabel>(window, design);
    case ControlKind::PictureBox:
    case ControlKind::Image:
      return std::make_unique<FakePicture>(window, design);
    case ControlKind::HScrollBar:
      return std::make_unique<FakeScrollBar>(window, design);
    case ControlKind::Timer:
      return std::make_unique<FakeTimer>(window, design);
    case ControlKind::Frame:
    case ControlKind::Line:
      break;
  }
  return std::make_unique<FakeControl>(window, design);
}

}  // namespace

// --- FakeWindow --------------------------------------------------------------

FakeWindow::FakeWindow(RecordingWindowServices& services, const WindowDesign& design,
                       EventHandler& handler)
    : services_(services),
      design_(design),
      handler_(handler),
      outer_twips_{design.client_width, design.client_height},
      client_pixels_{design.client_width / kTwipsPerPixel, design.client_height / kTwipsPerPixel},
      caption_(design.caption),
      back_colour_(design.back_colour) {
  for (const auto& control : design.controls) controls_.push_back(makeControl(*this, control));
}

FakeWindow::~FakeWindow() = default;

// Name and index must both match. The pointer stays valid when createElement adds to controls_, as
// the vector holds pointers to the controls.
FakeWindow::FakeControl* FakeWindow::find(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (c->design().name == name && c->design().index == index) return c.get();
  return nullptr;
}

bool FakeWindow::hasControl(std::string_view name, int index) const {
  return find(name, index) != nullptr;
}

Control& FakeWindow::control(std::string_view name, int index) {
  if (auto* c = find(name, index)) return *c;
  // A string_view need not end in a NUL, hence the explicit length.
  std::fprintf(stderr, "fake window %s has no control %.*s(%d)\n", design_.name.c_str(),
               static_cast<int>(name.size()), name.data(), index);
  std::abort();
}

// Adds an element to a control array, with element 1 as the pattern. Fails if the element exists
// or element 1 does not, so index 1 itself cannot be created here.
bool FakeWindow::createElement(std::string_view name, int index) {
  if (find(name, index)) return false;
  FakeControl* first = find(name, 1);
  if (!first) return false;
  ControlDesign copy = first->design();
  copy.index = index;
  auto element = makeControl(*this, copy);
  // The new element starts hidden. Pointer and position follow element 1 as it is now, while size,
  // caption and enabled state come from its design: if element 1 was moved after loading, the new
  // one appears at the moved place.
  element->setVisible(false);
  element->setPointer(first->pointer());
  element->move(first->position());
  controls_.push_back(std::move(element));
  return true;
}

// A snapshot: elements created later are missing from it.
std::vector<Control*> FakeWindow::controls() {
  std::vector<Control*> all;
  for (const auto& c : controls_) all.push_back(c.get());
  return all;
}

bool FakeWindow::isCommand(const Control& control) const {
  auto* c = dynamic_cast<const FakeControl*>(&control);
  return c && c->design().kind == ControlKind::Command;
}

void FakeWindow::setOuterSizePixels(Size size) {
  outer_twips_ = {size.width * kTwipsPerPixel, size.height * kTwipsPerPixel};
  // The fake has no border or title bar, so the client area gets the whole outer size.
  client_pixels_ = size;
}

Rect FakeWindow::outerRectPixels() const {
  int left = position_.x / kTwipsPerPixel;
  int top = position_.y / kTwipsPerPixel;
  return {left, top, left + outer_twips_.width / kTwipsPerPixel,
          top + outer_twips_.height / kTwipsPerPixel};
}

// Does not wait for input: the on_modal hook plays the user's whole session with the window, and
// the call returns when the hook does.
void FakeWindow::showModal() {
  shown_ = true;
  services_.modal_shown.push_back(design_.name);
  if (services_.on_modal) services_.on_modal(*this);
  // Skipped if the hook or a handler has already unloaded the window. No Close event is sent on
  // this path.
  if (loaded_) unload();
}

// The controls stay in memory and can still be read, but deliver passes nothing on from here.
void FakeWindow::unload() {
  loaded_ = false;
  shown_ = false;
}

void FakeWindow::deliver(const Event& event) {
  if (loaded_) handler_.handleEvent(event);
}

// --- RecordingWindowServices -------------------------------------------------

RecordingWindowServices::RecordingWindowServices() = default;
RecordingWindowServices::~RecordingWindowServices() = default;

std::unique_ptr<Window> RecordingWindowServices::createWindow(const WindowDesign& design,
                                                              EventHandler& handler) {
  return std::make_unique<FakeWindow>(*this, design, handler);
}

void RecordingWindowServices::atYield(int n, std::function<void()> action) {
  yield_actions_[n].push_back(std::move(action));
}

void RecordingWindowServices::yield() {
  // Kept in a local because an action may call yield again and advance the counter.
  int number = ++yields;
  // With events_every at 3, yields 1 and 2 return here, and yield 3 runs the actions filed for 1,
  // 2 and 3.
  if (events_every > 1 && number % events_every != 0) return;
  if (before_events_) before_events_();
  // The actions of this yield, and of the yields since the last that handled
  // events.
  const int first_due = number - events_every + 1;
  // The search starts afresh after each batch because an action may call atYield and change the
  // map. One filed for a number still within the range runs in this same yield.
  for (auto it = yield_actions_.lower_bound(first_due);
       it != yield_actions_.end() && it->first <= number;
       it = yield_actions_.lower_bound(first_due)) {
    // Taken out of the map before running, so a nested yield cannot run the same actions twice.
    auto actions = std::move(it->second);
    yield_actions_.erase(it);
    for (auto& action : actions) action();
  }
  if (on_each_yield) on_each_yield(number);
}

void RecordingWindowServices::messageBox(std::string_view text) {
  // Logged before the hook runs, so the hook finds its own message in the list.
  messages.emplace_back(text);
  if (on_message) on_message(text);
}

// Answers come from the queue in order. Once it is empty the result is an empty string, the same
// as a queued empty answer.
std::string RecordingWindowServices::chooseFolder(Window&, std::string_view title) {
  chooser_titles.emplace_back(title);
  if (folder_answers.empty()) return {};
  std::string answer = folder_answers.front();
  folder_answers.pop_front();
  return answer;
}

void RecordingWindowServices::openUrl(std::string_view url) { opened_urls.emplace_back(url); }

void RecordingWindowServices::setAppPointer(Pointer pointer) { app_pointers.push_back(pointer); }

void RecordingWindowServices::animateRects(const Rect& from, const Rect& to) {
  animations.emplace_back(from, to);
}

void RecordingWindowServices::prefetchCellPictures(std::span<const std::string> paths) {
  // The strings are copied, since a span does not own what it points to.
  prefetches.emplace_back(paths.begin(), paths.end());
}

void RecordingWindowServices::prefetchNextPage(std::span<const std::string> paths) {
  next_pages.emplace_back(paths.begin(), paths.end());
}

namespace {

// A window of another backend makes this cast throw std::bad_cast.
FakeWindow& fake(Window& window) { return dynamic_cast<FakeWindow&>(window); }

// True means the event reached the handler, not that it did anything with it. Visibility is not
// checked, so a hidden control still receives events.
bool deliverIfEnabled(Window& window, std::string_view control, int index, EventKind kind,
                      MouseButton button = MouseButton::None) {
  auto& w = fake(window);
  // The loaded test comes first: an unloaded window gives false even for an unknown control, while
  // a loaded one aborts in control().
  if (!w.loaded() || !w.control(control, index).enabled()) return false;
  w.deliver({control, index, kind, button});
  return true;
}

}  // namespace

bool RecordingWindowServices::click(Window& window, std::string_view control, int index) {
  return deliverIfEnabled(window, control, index, EventKind::Click, MouseButton::Left);
}

bool RecordingWindowServices::dblClick(Window& window, std::string_view control, int index) {
  return deliverIfEnabled(window, control, index, EventKind::DblClick, MouseButton::Left);
}

bool RecordingWindowServices::mouseDown(Window& window, std::string_view control, int index,
                                        MouseButton button) {
  return deliverIfEnabled(window, control, index, EventKind::MouseDown, button);
}

bool RecordingWindowServices::mouseMove(Window& window, std::string_view control, int index) {
  return deliverIfEnabled(window, control, index, EventKind::MouseMove);
}

bool RecordingWindowServices::toggle(Window& window, std::string_view control, int index) {
  auto& box = window.checkBox(control, index);
  if (!fake(window).loaded() || !box.enabled()) return false;
  // The fake's setValue raises no event, so the Click is sent here, after the change, and the
  // handler reads the new state.
  box.setValue(box.ticked() ? CheckValue::Unticked : CheckValue::Ticked);
  fake(window).deliver({control, index, EventKind::Click, MouseButton::Left});
  return true;
}

bool RecordingWindowServices::drag(Window& window, std::string_view control, int value) {
  auto& bar = window.scrollBar(control);
  if (!fake(window).loaded() || !bar.enabled()) return false;
  if (value < bar.minimum() || value > bar.maximum()) return false;
  // The bar raises Change itself, so nothing is delivered here. In a range of 0 to 10 at value 4,
  // dragging to 4 returns true without an event and dragging to 11 returns false.
  return bar.setValue(value);
}

bool RecordingWindowServices::tick(Window& window, std::string_view control) {
  return deliverIfEnabled(window, control, -1, EventKind::Timer);
}

// Sends the Close event and leaves the window loaded; unloading is up to the handler.
void RecordingWindowServices::closeBox(Window& window) {
  fake(window).deliver({"", -1, EventKind::Close});
}

// A key for the window as a whole carries an empty control name and index -1, and no control's
// enabled state is consulted.
void RecordingWindowServices::key(Window& window, Key key) {
  fake(window).deliver({"", -1, EventKind::KeyDown, MouseButton::None, key});
}

bool RecordingWindowServices::key(Window& window, std::string_view control, Key key) {
  auto& w = fake(window);
  if (!w.loaded() || !w.control(control).enabled()) return false;
  w.deliver({control, -1, EventKind::KeyDown, MouseButton::None, key});
  return true;
}

}  // namespace rindova

#pragma once

// The window system as the logic sees it: windows built from a layout table,
// the controls the logic reads and sets, events delivered by control name,
// yield, the screen, the pointer, message boxes, the folder chooser, the
// picture loader and the shell.  No toolkit type appears here.
//
// Implementations: QtWindowServices (window_backend/), the real one, and
// RecordingWindowServices (platform/fake), whose yield runs scripted user
// actions so that re-entrant handlers can be tested deterministically.
//
// Threads: everything here is called on the user-interface thread only.
// Re-entrancy: yield(), Window::showModal() and chooseFolder() run the event
// loop, so any EventHandler of any window may run inside them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rindova {

inline constexpr int kTwipsPerPixel = 15;

// The application title: the title of every message box.
inline constexpr std::string_view kAppTitle = "Rindova";

// Colours are 0x00BBGGRR.
using Colour = std::uint32_t;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// left, top, right, bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// ---------------------------------------------------------------------------
// The layout table.

enum class ControlKind {
  Command,  // the skinned push button
  Frame,    // the framed panel (a container)
  CheckBox,
  TextBox,
  Label,
  PictureBox,  // a container; children are placed in its pixels
  Image,       // an image cell (stretches its picture)
  HScrollBar,
  Timer,
  Line,
};

// Hand: the project's hand pointer; Link: the link label's own pointer image.
enum class Pointer { Default, Hand, Link, Busy };

// Stored design-time properties of a custom control, as name/value text.
using StoredProperties = std::vector<std::pair<std::string, std::string>>;

struct ControlDesign {
  std::string name;
  int index = -1;  // element index in a control array; -1 when not an array
  ControlKind kind = ControlKind::Label;
  std::string container;  // "" for the window itself
  // Place and size relative to the container, in twips, except inside a
  // PictureBox, whose children are placed in pixels.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string caption;  // caption, or design text of a text box
  bool multi_line = false;
  bool read_only = false;
  bool right_aligned = false;
  bool auto_size = false;    // a label that sizes itself to its text
  bool transparent = false;  // label without a background of its own
  bool single_border = false;
  bool underline = false;
  bool stretch = false;         // image cell: picture scaled to the cell
  bool tab_stop = false;        // picture box: the Tab key gives it the keyboard
  std::string accessible_name;  // what a screen reader names a control without a caption
  std::optional<Colour> back_colour;
  std::optional<Colour> fore_colour;
  Pointer pointer = Pointer::Default;
  int interval_ms = 0;  // timer
  bool enabled = true;  // design state
  bool visible = true;
  StoredProperties stored;  // Command and Frame
};

struct WindowDesign {
  std::string name;
  std::string caption;
  int client_width = 0;  // twips; the design size is the client size
  int client_height = 0;
  bool fixed_border = true;  // cannot be resized
  bool maximize_box = false;
  bool minimize_box = true;
  bool show_in_taskbar = true;
  std::optional<Colour> back_colour;
  Pointer pointer = Pointer::Default;
  std::string font_family;  // asked for; the backend substitutes an installed Japanese face
  double font_points = 9.75;
  std::vector<ControlDesign> controls;  // in the window's control order
};

// ---------------------------------------------------------------------------
// Events, delivered by control name.

enum class EventKind {
  Click,      // Command, CheckBox (after its value changed), Label, window surface ("")
  DblClick,   // Image
  MouseDown,  // Image, PictureBox
  MouseMove,  // Image, PictureBox
  Change,     // HScrollBar, after every change of its value
  Scroll,     // HScrollBar, while the thumb is dragged
  Timer,      // Timer tick
  Close,      // title-bar close of the window (control "")
  KeyDown,    // a key the window handles (control ""), Enter in a one-line
              // TextBox, a key on a PictureBox that takes the keyboard
};

enum class MouseButton { None, Left, Right, Middle };

// The keys a window acts on; ContextMenu is the menu key or Shift+F10.
enum class Key {
  None,
  Escape,
  Enter,
  Space,
  Left,
  Right,
  Up,
  Down,
  PageUp,
  PageDown,
  F,
  ContextMenu
};

struct Event {
  std::string_view control;  // "" for the window itself
  int index = -1;
  EventKind kind = EventKind::Click;
  MouseButton button = MouseButton::None;
  Key key = Key::None;
};

class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void handleEvent(const Event& event) = 0;
};

// ---------------------------------------------------------------------------
// Controls.  A setter that is given the value a control already has returns
// at once.  Widget repaints may lag a setter by a frame; getters always see
// the value set.

class Control {
 public:
  virtual ~Control() = default;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
  // Place in the container's units (twips, pixels inside a PictureBox).
  virtual Point position() const = 0;
  virtual void move(Point position) = 0;
  virtual Size size() const = 0;
  virtual void setPointer(Pointer pointer) = 0;
  virtual Pointer pointer() const = 0;
};

// The three values of a check box; the number of each is what the settings
// file stores.  Only Ticked counts as ticked.
enum class CheckValue : std::uint8_t { Unticked = 0, Ticked = 1, Greyed = 2 };

// The value whose number is `number`; none for a number no check box takes.
std::optional<CheckValue> checkValueFromNumber(std::int64_t number);
int checkValueNumber(CheckValue value);

class CheckBox : public virtual Control {
 public:
  virtual CheckValue value() const = 0;
  virtual void setValue(CheckValue value) = 0;
  bool ticked() const { return value() == CheckValue::Ticked; }
};

class TextBox : public virtual Control {
 public:
  virtual std::string text() const = 0;
  virtual void setText(std::string_view text) = 0;
};

class Label : public virtual Control {
 public:
  virtual std::string caption() const = 0;
  virtual void setCaption(std::string_view caption) = 0;
};

class ScrollBar : public virtual Control {
 public:
  virtual int minimum() const = 0;
  virtual int maximum() const = 0;
  virtual int value() const = 0;
  // 16-bit values.  setValue refuses (false) a value outside the range and
  // changes nothing; each change raises Change synchronously.  Changing the
  // range may move the value into it, which raises Change.
  virtual bool setMinimum(int minimum) = 0;
  virtual bool setMaximum(int maximum) = 0;
  virtual bool setValue(int value) = 0;
};

// An image cell or a picture box showing one picture.
class PictureHolder : public virtual Control {
 public:
  // Loads the picture file at path; a cell decodes for its own size, a
  // picture box at the picture's natural size.  On failure the holder keeps
  // the picture it had and false comes back.  A cell named in
  // prefetchCellPictures may receive its picture inside the next yield()
  // instead (true comes back; if it then cannot be decoded, the cell keeps
  // the picture it had).
  virtual bool loadPicture(std::string_view path) = 0;
  // A picture box that sizes itself to its picture takes its design size.
  virtual void clearPicture() = 0;
  virtual bool hasPicture() const = 0;
  // The size of the picture held, in its own pixels (a picture box sizes
  // itself to it, one picture pixel to one screen pixel).
  virtual std::optional<Size> pictureSize() const = 0;
  // Places the holder with its top-left corner at `at` in screen pixels of
  // its container: finer than the layout's pixels on a scaled screen (see
  // Window::pixelRatio), the same at ratio 1.
  virtual void moveScreenPixels(Point at) = 0;
  // A picture box shows its picture scaled smoothly to `size` screen pixels
  // (and sizes itself to that), nullopt: at its natural size, as after every
  // load; pictureSize() keeps giving the picture's own size.  A cell
  // stretches its picture anyway and ignores this.
  virtual void showScaledTo(std::optional<Size> size) { (void)size; }
  // A picture box that takes the keyboard (tab_stop) draws a ring just
  // outside `area` (in its own pixels) while it has the keyboard focus;
  // nullopt: no ring.
  virtual void setFocusRing(std::optional<Rect> area) { (void)area; }
  virtual std::optional<Rect> focusRing() const { return std::nullopt; }
};

class Timer : public virtual Control {};

// The skinned push button as the windows use it.
class Command : public virtual Control {
 public:
  virtual std::string caption() const = 0;
  virtual void setCaption(std::string_view caption) = 0;
  virtual void initialize() = 0;
};

// ---------------------------------------------------------------------------

class Window {
 public:
  virtual ~Window() = default;

  virtual Control& control(std::string_view name, int index = -1) = 0;
  CheckBox& checkBox(std::string_view name, int index = -1);
  TextBox& textBox(std::string_view name);
  Label& label(std::string_view name);
  ScrollBar& scrollBar(std::string_view name);
  PictureHolder& picture(std::string_view name, int index = -1);
  Timer& timer(std::string_view name);
  Command& command(std::string_view name);

  // Creates element `index` of the control array `name` as a copy of element
  // 1, hidden.  Fails when the element exists.
  virtual bool createElement(std::string_view name, int index) = 0;

  // The controls in the window's control order (array elements included).
  virtual std::vector<Control*> controls() = 0;
  virtual bool isCommand(const Control& control) const = 0;

  // Place of the window's outer top-left corner on the screen, in twips.
  virtual Point positionTwips() const = 0;
  virtual void moveTwips(Point position) = 0;
  // Outer size in twips (the frame of the window manager included, when known).
  virtual Size outerSizeTwips() const = 0;
  virtual void setOuterSizePixels(Size size) = 0;
  virtual Size clientSizePixels() const = 0;
  // Screen pixels per layout pixel: 1 on a plain screen, 2 on a screen
  // scaled to 200 %.  The layout's places and sizes are in layout pixels.
  virtual double pixelRatio() const { return 1.0; }
  // The window's outer bounds on the screen, in pixels.
  virtual Rect outerRectPixels() const = 0;

  virtual void setCaption(std::string_view caption) = 0;
  virtual std::string caption() const = 0;
  virtual void setBackColour(Colour colour) = 0;

  // Shows the window.  showModal returns when the window has been unloaded.
  virtual void show() = 0;
  virtual void showModal() = 0;
  // Hides and destroys the window's widgets; a modal showModal returns.
  virtual void unload() = 0;
};

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Builds a window from its layout, not yet shown.  Events of its controls
  // go to handler, which must outlive the window.
  virtual std::unique_ptr<Window> createWindow(const WindowDesign& design,
                                               EventHandler& handler) = 0;

  // Handles the pending window events, then returns.
  virtual void yield() = 0;
  // Runs before_events each time a yield() is about to handle window events,
  // before any handler runs or any control is repainted, until it is set
  // again; an empty function sets none.  A walk writes what it has found
  // there, so that nothing the user sees is ahead of what the files keep.
  virtual void setBeforeEvents(std::function<void()> before_events) = 0;

  // The screen: size in twips, and twips per pixel in each direction.
  virtual Size screenTwips() const = 0;
  virtual int twipsPerPixelX() const = 0;
  virtual int twipsPerPixelY() const = 0;

  // The part of the screen windows are placed in, in pixels: the screen less
  // the panels a window manager keeps clear (its work area); the whole
  // screen when no window manager says otherwise.
  virtual Rect workAreaPixels() const {
    const Size screen = screenTwips();
    return {0, 0, screen.width / twipsPerPixelX(), screen.height / twipsPerPixelY()};
  }

  // The outer top-left corners, in twips, of the shown main windows of the
  // other copies of this program running on the same display; none when
  // they cannot be told.
  virtual std::vector<Point> otherCopiesWindowCorners() const { return {}; }

  // The pointer's screen position in pixels; nullopt when it cannot be read.
  virtual std::optional<Point> cursorPosition() const = 0;

  // A modal message box titled kAppTitle, one OK button, no icon.
  virtual void messageBox(std::string_view text) = 0;

  // A modal folder chooser owned by `owner`, titled `title`, with no
  // preselection.  The chosen folder's path, or "" when cancelled.
  virtual std::string chooseFolder(Window& owner, std::string_view title) = 0;

  // Hands the address to the user's browser without waiting for it.
  virtual void openUrl(std::string_view url) = 0;

  // The application-wide pointer: Busy or Default.
  virtual void setAppPointer(Pointer pointer) = 0;

  // The zoom outline travelling from one screen rectangle to the other;
  // returns when it has been drawn.
  virtual void animateRects(const Rect& from, const Rect& to) = 0;

  // Runs `work` to its end while the windows go on painting and answering
  // the window manager: on another thread where the window system has one
  // (the test double runs it at once).  No event handler of any window runs
  // until it has ended; input and window events that arrive meanwhile are
  // handled afterwards, in their order.  `work` must touch no window or
  // control and may use the file services (no handler uses them meanwhile).
  virtual void waitFor(const std::function<void()>& work) { work(); }

  // The cells of a page about to be filled, in order: the loader may decode
  // them ahead.  A hint only; loadPicture gives the same result without it.
  virtual void prefetchCellPictures(std::span<const std::string> paths) = 0;
  // The cells of the page after the one just filled, in order: the loader
  // may decode them while the window is idle, so that the page shows at
  // once when asked for.  A hint only, which the next prefetch replaces.
  virtual void prefetchNextPage(std::span<const std::string> /*paths*/) {}

  // Ends the program at once with status 0: no further event is handled.
  // The caller closes its files first.  A test double records the call and
  // returns; callers return straight after it.
  virtual void endProgram() = 0;
};

}  // namespace rindova

/*
 * Builds a window and its controls from a design and stands between them, the event handler and
 * the shared window services. Signals from the surface and events from controls pass through
 * deliver(), which may defer, hold or drop them before the handler sees them. Changes to controls
 * gather in a dirty list that a single-shot timer flushes about once a frame. Places and sizes are
 * kept in pixels and turned into twips with the services' factors. After unload() the object stays
 * usable for reading, but events, flushes and showing stop.
 */
#include "window_backend/qt_window.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "window_backend/first_frame_background.h"
#include "window_backend/frame_extents.h"
#include "window_backend/qt_conversions.h"
#include "window_backend/qt_input_controls.h"
#include "window_backend/qt_picture_controls.h"
#include "window_backend/qt_text_controls.h"
#include "window_backend/qt_window_services.h"

namespace rindova::qt {
namespace {

// About 60 flushes a second.
constexpr int kFrameMilliseconds = 16;
// Control arrays are indexed 0 to 32767.
constexpr int kMaxElementIndex = 32767;

Qt::WindowFlags flagsFor(const WindowDesign& design) {
  Qt::WindowFlags flags = design.show_in_taskbar ? Qt::Window : Qt::Dialog;
  // CustomizeWindowHint turns off Qt's default title bar hints, so the window gets just the
  // buttons named here.
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
  if (design.minimize_box) flags |= Qt::WindowMinimizeButtonHint;
  if (design.maximize_box) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// Rounds to the nearest, halves away from zero, the same on both sides of it: by 15, 22 gives 1,
// 23 gives 2 and -23 gives -2. A divisor of zero or less is replaced by kTwipsPerPixel, which
// avoids dividing by zero.
int divRound(int value, int by) {
  if (by <= 0) by = kTwipsPerPixel;
  return value >= 0 ? (value + by / 2) / by : -((-value + by / 2) / by);
}

}  // namespace

QtWindow::QtWindow(QtWindowServices& services, const WindowDesign& design, EventHandler& handler,
                   const QFont& font)
    : services_(services),
      design_(design),
      handler_(handler),
      font_(font),
      caption_(design.caption),
      backColour_(design.back_colour),
      client_{twipsToPixels(design.client_width), twipsToPixels(design.client_height)},
      alive_(std::make_shared<bool>(true)) {
  auto* surface = new WindowSurface(flagsFor(design));
  surface_ = surface;
  surface->setObjectName(toQString(design.name));
  surface->setWindowTitle(toQString(caption_));
  surface->setFont(font_);
  // Closing must not delete the surface; unload() and the destructor do that.
  surface->setAttribute(Qt::WA_DeleteOnClose, false);
  if (design.fixed_border)
    surface->setFixedSize(client_.width, client_.height);
  else
    surface->resize(client_.width, client_.height);
  if (backColour_) {
    QPalette palette = surface->palette();
    palette.setColor(QPalette::Window, toQColor(*backColour_));
    surface->setPalette(palette);
    surface->setAutoFillBackground(true);
  }
  if (design.pointer != Pointer::Default) surface->setCursor(cursorFor(design.pointer));

  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFrameMilliseconds);
  // True marks a flush by the timer, in which controls may ask to wait for a later frame.
  QObject::connect(&flushTimer_, &QTimer::timeout, &connections_, [this] { flushControls(true); });
  QObject::connect(surface, &WindowSurface::closeRequested, &connections_, [this] {
    deliver(Event{"", -1, EventKind::Close});
  });
  QObject::connect(surface, &WindowSurface::keyPressed, &connections_, [this](Key key) {
    deliver(Event{"", -1, EventKind::KeyDown, MouseButton::None, key});
  });
  QObject::connect(surface, &WindowSurface::surfaceClicked, &connections_,
                   [this](MouseButton button) {
                     deliver(Event{"", -1, EventKind::Click, button});
                   });

  // Built in design order: a container must come before its children, because makeControl() looks
  // it up among the controls already added.
  for (const ControlDesign& c : design.controls) add(makeControl(c));
  // Paired with shownOrGone(), which show(), unload() and the destructor call.
  services_.notShownYet(this);
}

QtWindow::~QtWindow() {
  // Events still waiting in the services refer to this window and must go before it does.
  services_.forgetDeferred(this);
  services_.shownOrGone(this);
  *alive_ = false;
  // The loop belongs to a showModal() still on the stack. It returns once the loop quits, and
  // finds through its copy of the alive flag that it may not touch the window.
  if (modalLoop_) modalLoop_->quit();
  flushTimer_.stop();
  for (auto& c : controls_) c->unloading();
  if (surface_) {
    surface_->allowClose();
    surface_->hide();
    // Deleted later, from the event loop, since the destructor may be running inside one of the
    // surface's own signals.
    surface_->deleteLater();
  }
}

// ---------------------------------------------------------------------------
// Controls.

QColor QtWindow::background() const {
  if (backColour_) return toQColor(*backColour_);
  if (surface_) return surface_->palette().color(QPalette::Window);
  return QPalette().color(QPalette::Window);
}

std::unique_ptr<QtControl> QtWindow::makeControl(const ControlDesign& c) {
  QWidget* parent = surface_.data();
  bool pixelUnits = false;
  // A container that is not found, or has no widget, leaves the control directly on the surface in
  // the window's units. Children of a picture box are placed in pixels; those of other containers
  // are not.
  if (!c.container.empty()) {
    if (QtControl* container = find(c.container, -1); container && container->widget()) {
      parent = container->widget();
      pixelUnits = container->design().kind == ControlKind::PictureBox;
    }
  }
  ControlHost& host = *this;
  switch (c.kind) {
    case ControlKind::Command:
      return std::make_unique<QtCommand>(host, c, pixelUnits, parent, font_);
    case ControlKind::Frame:
      return std::make_unique<QtFrame>(host, c, pixelUnits, parent, background());
    case ControlKind::CheckBox:
      return std::make_unique<QtCheckBox>(host, c, pixelUnits, parent);
    case ControlKind::TextBox:
      return std::make_unique<QtTextBox>(host, c, pixelUnits, parent);
    case ControlKind::Label:
      return std::make_unique<QtLabel>(host, c, pixelUnits, parent, font_);
    case ControlKind::PictureBox:
      return std::make_unique<QtPictureBox>(
          host, c, pixelUnits, parent, c.back_colour ? toQColor(*c.back_colour) : background());
    case ControlKind::Image:
      return std::make_unique<QtImageCell>(host, c, pixelUnits, parent);
    case ControlKind::HScrollBar:
      return std::make_unique<QtScrollBar>(host, c, pixelUnits, parent);
    case ControlKind::Timer:
      return std::make_unique<QtTimer>(host, c);
    case ControlKind::Line:
      break;
  }
  // Reached by a Line, which is made from a copy of its design marked invisible.
  ControlDesign hidden = c;
  hidden.visible = false;
  return std::make_unique<QtLine>(host, hidden, pixelUnits);
}

void QtWindow::add(std::unique_ptr<QtControl> control) {
  // The name table holds plain pointers while controls_ owns the controls. They stay valid when
  // controls_ grows, since only the owning pointers are moved.
  Named& named = byName_[control->name()];
  const int index = control->index();
  if (index < 0) {
    named.plain = control.get();
  } else {
    // Arrays may have gaps: adding index 5 to an array of two makes it six long, with null in 2 to
    // 4.
    if (named.elements.size() <= static_cast<std::size_t>(index))
      named.elements.resize(static_cast<std::size_t>(index) + 1, nullptr);
    named.elements[static_cast<std::size_t>(index)] = control.get();
  }
  controls_.push_back(std::move(control));
}

// The walk asks for its controls by name for every file: a hash of the
// name, then an index into the array.
QtControl* QtWindow::find(std::string_view name, int index) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  const Named& named = it->second;
  // Index -1 stands for a control outside an array; lower ones match nothing.
  if (index < 0) return index == -1 ? named.plain : nullptr;
  const auto i = static_cast<std::size_t>(index);
  return i < named.elements.size() ? named.elements[i] : nullptr;
}

Control& QtWindow::control(std::string_view name, int index) {
  if (QtControl* c = find(name, index)) return *c;
  // The caller is promised a reference, so a missing control ends the program with a message. The
  // name is printed by its length, as a string_view need not end in a null.
  std::fprintf(stderr, "rindova: window %s has no control %.*s(%d)\n", design_.name.c_str(),
               static_cast<int>(name.size()), name.data(), index);
  std::abort();
}

bool QtWindow::createElement(std::string_view name, int index) {
  // An index already in use is refused, so an existing element is not replaced.
  if (index < 0 || index > kMaxElementIndex || find(name, index)) return false;
  // Element 1 is the model for new ones; without it nothing can be created.
  QtControl* first = find(name, 1);
  if (!first) return false;
  ControlDesign copy = first->design();
  copy.index = index;
  // Taken from the control as it is now, not from its design, so an element made after a move or
  // resize matches what element 1 has become.
  const Point place = first->position();
  const Size size = first->size();
  copy.left = place.x;
  copy.top = place.y;
  copy.width = size.width;
  copy.height = size.height;
  copy.enabled = first->enabled();
  copy.pointer = first->pointer();
  // A new element starts hidden, whatever the model's state.
  copy.visible = false;
  auto element = makeControl(copy);
  // The picture is not part of the design, so it has to be handed over separately.
  if (auto* cell = dynamic_cast<QtImageCell*>(element.get()))
    if (auto* original = dynamic_cast<QtImageCell*>(first)) cell->sharePicture(original->picture());
  add(std::move(element));
  return true;
}

std::vector<Control*> QtWindow::controls() {
  std::vector<Control*> all;
  all.reserve(controls_.size());
  for (const auto& c : controls_) all.push_back(c.get());
  return all;
}

bool QtWindow::isCommand(const Control& control) const {
  return dynamic_cast<const Command*>(&control) != nullptr;
}

// ---------------------------------------------------------------------------
// ControlHost.

void QtWindow::deliver(const Event& event) {
  // An unloaded window skips the queue, and deliverNow() then drops the event.
  if (services_.eventsDeferred() && !unloaded_) {
    services_.defer(this, event);
    return;
  }
  deliverNow(event);
}

void QtWindow::deliverNow(const Event& event) {
  if (unloaded_) return;
  // While events are held, ticks are handed to the services and all other kinds are dropped.
  if (services_.eventsHeld()) {
    // A timer due while the zoom outline is drawn ticks once it has been.
    if (event.kind == EventKind::Timer) services_.holdTick(this, event);
    return;
  }
  handler_.handleEvent(event);
}

void QtWindow::markDirty(QtControl& control) {
  // The flag keeps a control in the list at most once, however often it changes.
  if (control.dirty || unloaded_) return;
  control.dirty = true;
  dirty_.push_back(&control);
  // A running timer is not restarted: the first change sets the deadline, and a steady stream of
  // changes cannot put it off.
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void QtWindow::flushControls(bool frame) {
  flushTimer_.stop();
  std::vector<QtControl*> pending;
  // The list is swapped out because flushing a control may mark others; those go into the new list
  // without disturbing the loop.
  pending.swap(dirty_);
  for (QtControl* c : pending) {
    if (frame && c->waitsForNextFrame()) {
      // Keeps its dirty flag, so further changes do not enter it twice.
      dirty_.push_back(c);
      continue;
    }
    // Cleared before flushWidget(), so a change made during it is queued again and not lost.
    c->dirty = false;
    c->flushWidget();
  }
  // Needed for the controls that wait; one marked during the loop may have started the timer
  // already.
  if (!dirty_.empty() && !flushTimer_.isActive()) flushTimer_.start();
}

bool QtWindow::requestCellPicture(const std::string& path, const void* owner,
                                  std::function<void(const QImage&)> show) {
  return services_.requestCellPicture(path, owner, std::move(show));
}
void QtWindow::cancelCellPictures(const void* owner) { services_.cancelCellPictures(owner); }
QImage QtWindow::viewerPicture(const std::string& path) { return services_.viewerPicture(path); }

// ---------------------------------------------------------------------------
// Place and size.

QMargins QtWindow::frameMargins() const {
  if (surface_ && surface_->isVisible()) {
    const QRect outer = surface_->frameGeometry();
    const QRect inner = surface_->geometry();
    // Equal rectangles mean that no frame is known yet, so the other sources below are tried.
    if (outer != inner) {
      // Both rectangles give the last pixel inside them, so the differences are the frame's
      // widths: right edges at 109 and 107 make 2.
      const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
      // Remembered in the services, which supply the last fallback below for windows that cannot
      // tell their own frame.
      services_.rememberFrameMargins(margins);
      return margins;
    }
  }
  // Not framed yet: the window manager tells what the frame will be.
  if (!askedFrame_ && surface_) {
    askedFrame_ = true;
    frame_ = requestFrameExtents(*surface_);
    if (frame_) services_.rememberFrameMargins(*frame_);
  }
  if (frame_) return *frame_;
  return services_.frameMargins();
}

Point QtWindow::positionTwips() const {
  const QPoint p = surface_ ? surface_->pos() : QPoint(position_.x, position_.y);
  // Where the window still stands where it was put, the twips it was given.
  if (movedTo_ && p == QPoint(position_.x, position_.y)) return *movedTo_;
  return {p.x() * services_.twipsPerPixelX(), p.y() * services_.twipsPerPixelY()};
}

// Keeps the twips as given beside the rounded pixels, so positionTwips() can return the same
// value. At 15 twips to a pixel, 100 becomes pixel 7, which alone would read back as 105.
void QtWindow::moveTwips(Point position) {
  position_ = {divRound(position.x, services_.twipsPerPixelX()),
               divRound(position.y, services_.twipsPerPixelY())};
  movedTo_ = position;
  if (surface_) surface_->move(position_.x, position_.y);
}

Size QtWindow::outerSizeTwips() const {
  const Size client = clientSizePixels();
  const QMargins m = frameMargins();
  return {(client.width + m.left() + m.right()) * services_.twipsPerPixelX(),
          (client.height + m.top() + m.bottom()) * services_.twipsPerPixelY()};
}

void QtWindow::setOuterSizePixels(Size size) {
  const QMargins m = frameMargins();
  // The reverse of adding the frame: an outer width of 200 with margins of 4 and 4 leaves 192. A
  // size smaller than the frame still leaves one pixel.
  client_ = {std::max(1, size.width - m.left() - m.right()),
             std::max(1, size.height - m.top() - m.bottom())};
  if (!surface_) return;
  // A fixed window has equal minimum and maximum sizes, so resize() alone could not change it.
  if (design_.fixed_border)
    surface_->setFixedSize(client_.width, client_.height);
  else
    surface_->resize(client_.width, client_.height);
}

Size QtWindow::clientSizePixels() const {
  // The surface is asked first, as the user may have resized it; client_ serves once it is
  // deleted.
  if (surface_) return {surface_->width(), surface_->height()};
  return client_;
}

double QtWindow::pixelRatio() const {
  return surface_ ? surface_->devicePixelRatioF() : qGuiApp->devicePixelRatio();
}

Rect QtWindow::outerRectPixels() const {
  // For a window, pos() is the corner of the frame, so the client size and all margins are added
  // to reach the far edges.
  const QPoint p = surface_ ? surface_->pos() : QPoint(position_.x, position_.y);
  const Size client = clientSizePixels();
  const QMargins m = frameMargins();
  return {p.x(), p.y(), p.x() + client.width + m.left() + m.right(),
          p.y() + client.height + m.top() + m.bottom()};
}

// ---------------------------------------------------------------------------

void QtWindow::setCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_.assign(caption);
  if (surface_) surface_->setWindowTitle(toQString(caption_));
}

void QtWindow::setBackColour(Colour colour) {
  if (backColour_ == colour) return;
  backColour_ = colour;
  if (!surface_) return;
  QPalette palette = surface_->palette();
  palette.setColor(QPalette::Window, toQColor(colour));
  surface_->setPalette(palette);
  // A window designed without a background colour was not set to fill itself, so this is needed
  // here too.
  surface_->setAutoFillBackground(true);
}

void QtWindow::show() {
  if (unloaded_ || !surface_) return;
  services_.shownOrGone(this);
  // Pending changes are put on the widgets first, so the window does not appear with old texts.
  flush();
  surface_->show();
  surface_->activateWindow();
}

// Draws a window that is still hidden into its backing store, so that its contents can be there
// when it is mapped.
void QtWindow::paintAhead() {
  if (unloaded_ || !surface_ || surface_->isVisible()) return;
  flush();
  // Asking for the id creates the native window; before that windowHandle() may be null.
  surface_->winId();
  QBackingStore* store = surface_->backingStore();
  QWindow* native = surface_->windowHandle();
  if (store == nullptr || native == nullptr) return;
  const QRect all(QPoint(0, 0), surface_->size());
  store->resize(all.size());
  store->beginPaint(all);
  QPaintDevice* device = store->paintDevice();
  surface_->render(device);
  // The cast to QImage holds only for an image device; with another kind the drawing stays in the
  // store.
  if (device->devType() == QInternal::Image) showOnMap(*native, *static_cast<QImage*>(device));
  store->endPaint();
}

void QtWindow::showModal() {
  if (unloaded_ || !surface_) return;
  // Set before showing, since Qt does not apply a change of modality to a visible window.
  surface_->setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  modalLoop_ = &loop;
  // The window may be destroyed while the loop runs. This copy of the flag outlives it and tells
  // whether modalLoop_ may still be written.
  const std::shared_ptr<bool> alive = alive_;
  loop.exec(QEventLoop::DialogExec);
  if (*alive) modalLoop_ = nullptr;
}

void QtWindow::unload() {
  if (unloaded_) return;
  // Set first, so that events raised by the steps below are dropped and no control is marked dirty
  // again.
  unloaded_ = true;
  services_.shownOrGone(this);
  flushTimer_.stop();
  // The flags are cleared with the list, so no control is left marked as waiting for a flush.
  for (QtControl* c : dirty_) c->dirty = false;
  dirty_.clear();
  for (auto& c : controls_) c->unloading();
  if (surface_) {
    // The getters keep answering from the last place and size.
    position_ = {surface_->x(), surface_->y()};
    client_ = {surface_->width(), surface_->height()};
    surface_->allowClose();
    // Hidden at once, as the deletion waits for the event loop.
    surface_->hide();
    surface_->deleteLater();
  }
  // Lets a showModal() in progress return to its caller.
  if (modalLoop_) modalLoop_->quit();
}

}  // namespace rindova::qt

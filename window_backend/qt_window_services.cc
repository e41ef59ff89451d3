#include "window_backend/qt_window_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "pictures/cell_prefetcher.h"
#include "pictures/picture_loader.h"
#include "window_backend/accessibility.h"
#include "window_backend/modal_focus.h"
#include "window_backend/other_copies.h"
#include "window_backend/qt_conversions.h"
#include "window_backend/qt_window.h"
#include "window_backend/zoom_outline.h"

namespace rindova::qt {
namespace {

constexpr double kTwipsPerInch = 1440.0;
// The folder dialog's accept button, as its title names it.
constexpr const char* kFolderDialogAccept = "ＯＫ";

int twipsPerPixel(qreal dotsPerInch) {
  if (dotsPerInch <= 0) return kTwipsPerPixel;
  const int t = static_cast<int>(std::lround(kTwipsPerInch / dotsPerInch));
  return t > 0 ? t : kTwipsPerPixel;
}

double primaryPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

// Any click or key press in the program: the decodes of the next page
// give the machine back to what the user asked for.
class ClickWatch : public QObject {
 public:
  explicit ClickWatch(std::function<void()> clicked) : clicked_(std::move(clicked)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
        clicked_();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> clicked_;
};

bool platformPlacesWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

// Cells are decoded at the primary screen's pixel ratio, one picture pixel
// to one screen pixel.
QtWindowServices::QtWindowServices()
    : QtWindowServices(std::make_unique<CellPrefetcher>(cellSideFor(primaryPixelRatio()))) {}

QtWindowServices::QtWindowServices(std::unique_ptr<CellPrefetcher> cells)
    : cells_(std::move(cells)) {
  QCoreApplication::instance()->installEventFilter(&double_clicks_);
  late_poll_.setInterval(kLateCellPoll);
  QObject::connect(&late_poll_, &QTimer::timeout, [this] { showLateCells(); });
  // Once the event loop has nothing else to do.
  next_page_start_.setSingleShot(true);
  next_page_start_.setInterval(0);
  QObject::connect(&next_page_start_, &QTimer::timeout, [this] { startNextPage(); });
  held_ticks_timer_.setSingleShot(true);
  held_ticks_timer_.setInterval(0);
  QObject::connect(&held_ticks_timer_, &QTimer::timeout, [this] {
    std::vector<DeferredEvent> ticks;
    ticks.swap(held_ticks_);
    for (DeferredEvent& tick : ticks) {
      tick.event.control = tick.control;
      if (eventsDeferred())
        defer(tick.window, tick.event);
      else
        tick.window->deliverNow(tick.event);
    }
  });
  click_watch_ = std::make_unique<ClickWatch>([this] {
    next_page_start_.stop();
    next_page_.clear();
    cells_->cancelIdle();
  });
  QCoreApplication::instance()->installEventFilter(click_watch_.get());
  installAccessibility();
}

QtWindowServices::~QtWindowServices() {
  joinLeftWorkers(true);
  if (busy_) QApplication::restoreOverrideCursor();
  if (QCoreApplication* app = QCoreApplication::instance())
    app->removeEventFilter(click_watch_.get());
}

std::unique_ptr<Window> QtWindowServices::createWindow(const WindowDesign& design,
                                                       EventHandler& handler) {
  // The design's family is registered (by fontFor) before the window is
  // built: a button whose stored font names it resolves its own font.
  return std::make_unique<QtWindow>(*this, design, handler,
                                    fonts_.fontFor(design.font_family, design.font_points));
}

void QtWindowServices::yield() {
  if (events_slice_.due()) {
    handleEvents();
    // Counted from the end: a handler run inside may have taken long.
    events_slice_.restart();
  }
  showWaitingCells(true);
}

void QtWindowServices::setBeforeEvents(std::function<void()> before_events) {
  before_events_ = std::move(before_events);
}

void QtWindowServices::handleEvents() {
  if (before_events_) before_events_();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtWindowServices::requestCellPicture(const std::string& path, const void* owner,
                                          std::function<void(const QImage&)> show) {
  cancelCellPictures(owner);
  CellPrefetcher::Ticket ticket = cells_->claim(path);
  if (!ticket) {
    // Not part of a page being filled: decoded here and now.
    const QImage picture = cells_->take(path);
    if (picture.isNull()) return false;
    show(picture);
    return true;
  }
  waiting_.push_back({owner, std::move(ticket), std::move(show), std::chrono::steady_clock::now()});
  showWaitingCells(false);
  return true;
}

void QtWindowServices::cancelCellPictures(const void* owner) {
  const auto cancelled = [&](const WaitingCell& cell) {
    if (cell.owner != owner) return false;
    cells_->cancel(cell.ticket);
    return true;
  };
  std::erase_if(waiting_, cancelled);
  std::erase_if(late_, cancelled);
  if (late_.empty()) late_poll_.stop();
}

// Handlers may run inside processEvents and change the queue (a page request
// clears the cells and fills its own): the front is looked at anew each time.
// A cell is waited for until its decode has run for the cell time (counted
// from the fill's request when no worker had started it then), so that the
// cells of a page whose decodes all run long are given up together; and,
// once a cell of the page was given up, until kPageGivenUpWait after that:
// the cells not ready then are passed by, and looked at by the late poll.
void QtWindowServices::showWaitingCells(bool wait) {
  while (!waiting_.empty()) {
    const CellPrefetcher::Ticket ticket = waiting_.front().ticket;
    const auto now = std::chrono::steady_clock::now();
    const auto started = cells_->started(ticket);
    const auto since =
        started ? std::min(*started, waiting_.front().requested) : waiting_.front().requested;
    const bool late = now >= since + kCellDecodeTime;
    const bool page_over = page_gave_up_ && now >= *page_gave_up_ + kPageGivenUpWait;
    if (!late && !page_over &&
        !cells_->finished(ticket, wait ? kCellWaitSlice : std::chrono::microseconds(0))) {
      if (!wait) return;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      events_slice_.restart();
      continue;
    }
    if (waiting_.empty() || waiting_.front().ticket != ticket) continue;
    WaitingCell cell = std::move(waiting_.front());
    waiting_.pop_front();
    if (!cells_->finished(cell.ticket, std::chrono::microseconds(0))) {
      if (!late) {
        cell.passed_by = true;
        late_.push_back(std::move(cell));
      } else {
        if (!page_gave_up_) page_gave_up_ = now;
        if (!cells_->giveUp(cell.ticket)) continue;
        late_.push_back(std::move(cell));
      }
      if (!late_poll_.isActive()) late_poll_.start();
      continue;
    }
    const QImage picture = cells_->result(cell.ticket);
    if (!picture.isNull()) cell.show(picture);
  }
}

// A picture shown may run no handler, but the list is looked at anew after
// each all the same.  A cell passed by is given up once its decode has run
// for the cell time (one not started yet waits for a worker).
void QtWindowServices::showLateCells() {
  for (std::size_t i = 0; i < late_.size();) {
    if (!cells_->finished(late_[i].ticket, std::chrono::microseconds(0))) {
      if (late_[i].passed_by) {
        const auto started = cells_->started(late_[i].ticket);
        if (started && std::chrono::steady_clock::now() >= *started + kCellDecodeTime) {
          late_[i].passed_by = false;
          if (!cells_->giveUp(late_[i].ticket)) {
            late_.erase(late_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
          }
        }
      }
      ++i;
      continue;
    }
    WaitingCell cell = std::move(late_[i]);
    late_.erase(late_.begin() + static_cast<std::ptrdiff_t>(i));
    const QImage picture = cells_->result(cell.ticket);
    if (!picture.isNull()) cell.show(picture);
  }
  if (late_.empty()) late_poll_.stop();
}

Size QtWindowServices::screenTwips() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect r = screen->geometry();
  return {r.width() * twipsPerPixelX(), r.height() * twipsPerPixelY()};
}

int QtWindowServices::twipsPerPixelX() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? twipsPerPixel(screen->logicalDotsPerInchX()) : kTwipsPerPixel;
}

int QtWindowServices::twipsPerPixelY() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? twipsPerPixel(screen->logicalDotsPerInchY()) : kTwipsPerPixel;
}

std::optional<Point> QtWindowServices::cursorPosition() const {
  if (!QGuiApplication::primaryScreen()) return std::nullopt;
  const QPoint p = QCursor::pos();
  return Point{p.x(), p.y()};
}

// Qt reads the window manager's _NET_WORKAREA (the screen less its panels'
// struts) and follows its changes.
Rect QtWindowServices::workAreaPixels() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return WindowServices::workAreaPixels();
  const QRect r = screen->availableGeometry();
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

std::vector<Point> QtWindowServices::otherCopiesWindowCorners() const {
  const double ratio = primaryPixelRatio();
  std::vector<Point> corners;
  for (const QPoint p : rindova::qt::otherCopiesWindowCorners())
    corners.push_back({static_cast<int>(std::lround(p.x() / ratio)) * twipsPerPixelX(),
                       static_cast<int>(std::lround(p.y() / ratio)) * twipsPerPixelY()});
  return corners;
}

void QtWindowServices::messageBox(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, toQString(kAppTitle), toQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // One OK button and no icon, also none on the button that some styles give.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
  box.setWindowModality(box.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  box.setFont(fonts_.dialogFont());
  const ModalFocus keeps_the_keyboard(box);
  box.exec();
}

std::string QtWindowServices::chooseFolder(Window& owner, std::string_view title) {
  QWidget* parent = nullptr;
  if (auto* window = dynamic_cast<QtWindow*>(&owner)) parent = window->widget();
  if (!parent) parent = QApplication::activeWindow();
  QFileDialog dialog(parent, toQString(title), QDir::homePath());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // The title asks the user to press ＯＫ: the accept button says so.
  dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(kFolderDialogAccept));
  dialog.setFont(fonts_.dialogFont());
  const ModalFocus keeps_the_keyboard(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  if (chosen.isEmpty()) return {};
  const QByteArray bytes = QFile::encodeName(QDir::cleanPath(chosen));
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QtWindowServices::openUrl(std::string_view url) {
  QDesktopServices::openUrl(QUrl(toQString(url)));
}

void QtWindowServices::setAppPointer(Pointer pointer) {
  const bool busy = pointer == Pointer::Busy;
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// A window's first paint waits for its expose to come back from the X
// server and costs several times the later ones (the main window's: 6 to
// 9 ms against 2 ms; its backing store's first fill, glyphs, skins).  The
// windows about to be shown are painted while the zoom waits for its
// frames: each shows whole the moment it is mapped, and its first paint
// after the map is a later one's.
void QtWindowServices::animateRects(const Rect& from, const Rect& to) {
  if (!platformPlacesWindows()) return;
  holdEventsWhile([&] {
    drawZoomOutline(from, to, [this] {
      const std::vector<QtWindow*> windows = not_shown_;
      for (QtWindow* window : windows) window->paintAhead();
    });
  });
}

void QtWindowServices::notShownYet(QtWindow* window) { not_shown_.push_back(window); }

void QtWindowServices::shownOrGone(const QtWindow* window) { std::erase(not_shown_, window); }

void QtWindowServices::holdEventsWhile(const std::function<void()>& work) {
  animating_ = true;
  work();
  animating_ = false;
  if (!held_ticks_.empty()) held_ticks_timer_.start();
}

void QtWindowServices::prefetchCellPictures(std::span<const std::string> paths) {
  next_page_start_.stop();
  next_page_.clear();
  page_gave_up_.reset();
  cells_->prefetch(std::vector<std::string>(paths.begin(), paths.end()));
}

void QtWindowServices::prefetchNextPage(std::span<const std::string> paths) {
  next_page_.assign(paths.begin(), paths.end());
  next_page_start_.start();
}

void QtWindowServices::startNextPage() {
  if (next_page_.empty()) return;
  cells_->prefetchIdle(std::move(next_page_));
  next_page_.clear();
}

void QtWindowServices::endProgram() {
  std::fflush(nullptr);
  std::_Exit(0);
}

QImage QtWindowServices::viewerPicture(const std::string& path) {
  joinLeftWorkers(false);
  // Owned by the worker too, which may outlive this call.
  struct Decode {
    std::string path;
    std::stop_source stop;
    QImage picture;
  };
  auto decode = std::make_shared<Decode>();
  decode->path = path;
  const Deadline give_up =
      std::chrono::steady_clock::now() + (kViewerDecodeTime - kViewerWindowTime);
  const bool ended = waitUntil(
      [decode, give_up] {
        decode->picture = decodePicture(decode->path, PictureUse::Viewer, kCellSide, give_up,
                                        decode->stop.get_token());
      },
      give_up);
  if (ended) return decode->picture;
  decode->stop.request_stop();
  return {};
}

void QtWindowServices::waitFor(const std::function<void()>& work) { waitUntil(work, kNoDeadline); }

bool QtWindowServices::waitUntil(std::function<void()> work, Deadline give_up) {
  if (waiting_for_work_) {
    work();
    return true;
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([work = std::move(work), done] {
    work();
    *done = true;
  });
  waiting_for_work_ = true;
  // Polled, so that a worker left running never posts to a loop that has
  // gone.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (*done || passed(give_up)) loop.quit();
  });
  poll.start(std::chrono::milliseconds(2));
  if (!*done && !passed(give_up)) loop.exec(QEventLoop::ExcludeUserInputEvents);
  poll.stop();
  const bool ended = *done;
  if (ended || give_up == kNoDeadline)
    worker.join();
  else
    left_workers_.push_back({std::move(worker), done});
  waiting_for_work_ = false;
  events_slice_.restart();
  // Handlers may defer nothing now, but may unload windows: each is
  // delivered through its window, which ignores events once unloaded.
  while (!deferred_.empty()) {
    DeferredEvent next = std::move(deferred_.front());
    deferred_.pop_front();
    next.event.control = next.control;
    next.window->deliverNow(next.event);
  }
  return ended;
}

void QtWindowServices::joinLeftWorkers(bool all) {
  std::erase_if(left_workers_, [all](LeftWorker& left) {
    if (!all && !*left.done) return false;
    left.thread.join();
    return true;
  });
}

void QtWindowServices::defer(QtWindow* window, const Event& event) {
  DeferredEvent kept{window, std::string(event.control), event};
  deferred_.push_back(std::move(kept));
}

void QtWindowServices::holdTick(QtWindow* window, const Event& event) {
  for (const DeferredEvent& held : held_ticks_)
    if (held.window == window && held.control == event.control) return;
  held_ticks_.push_back({window, std::string(event.control), event});
}

void QtWindowServices::forgetDeferred(const QtWindow* window) {
  std::erase_if(deferred_, [window](const DeferredEvent& e) { return e.window == window; });
  std::erase_if(held_ticks_, [window](const DeferredEvent& e) { return e.window == window; });
}

}  // namespace rindova::qt

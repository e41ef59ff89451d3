#pragma once

// The window system of the program on Qt Widgets.  Requires a QApplication.
//
// yield() runs the event loop on a time slice: when less than kYieldSlice
// (4 ms, a quarter of a frame) has passed since it last processed events it
// returns at once, so that a walk yielding after every directory entry costs
// a look at a clock per entry (event_slice.h) while the window still answers
// within a frame.
//
// The cells of a page are decoded ahead by workers.  A cell whose picture is
// not ready when it is filled shows it inside the yield that follows, which
// runs the event loop until it is, or until its decode has run for
// kCellDecodeTime: the window never waits for a decode, and the cells still
// fill in order, each before the next is asked for.  A cell given up on
// that way receives its picture when its decode ends after all (within
// kLateCellDecodeTime, and while its page is shown: cell_prefetcher.h);
// until then, and for good when it cannot be decoded, it stays as for a
// picture that cannot be loaded.  Once a cell of the page is given up, the
// fill waits for the others kPageGivenUpWait more at most: those not ready
// then receive their pictures when their decodes end, each still given up
// after its own kCellDecodeTime of decoding, so that a page of files that
// all take too long is left after about two cell times, not one a wave of
// workers.  Once a page is filled, the next page's
// cells are decoded while the window is idle, until any click.
//
// waitFor() runs its work on a thread of its own and meanwhile runs the
// event loop without user input (which Qt keeps queued): the windows
// repaint, the window manager is answered, and timer ticks or close
// requests meant for a handler are kept and delivered, in order, after the
// work.  The viewer's picture is waited for so at most kViewerDecodeTime
// less kViewerWindowTime: a decode not ended by then is asked to stop and
// left to end on its worker (joined later), and the viewer shows what it
// shows for a picture that cannot be loaded.

#include <QImage>
#include <QMargins>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pictures/cell_prefetcher.h"
#include "pictures/deadline.h"
#include "platform/window_services.h"
#include "window_backend/double_click_guard.h"
#include "window_backend/event_slice.h"
#include "window_backend/window_font.h"

namespace rindova::qt {

class QtWindow;

class QtWindowServices : public WindowServices {
 public:
  QtWindowServices();
  // For tests: cells decoded by another prefetcher.
  explicit QtWindowServices(std::unique_ptr<CellPrefetcher> cells);
  ~QtWindowServices() override;

  std::unique_ptr<Window> createWindow(const WindowDesign& design, EventHandler& handler) override;
  void yield() override;
  void setBeforeEvents(std::function<void()> before_events) override;
  Size screenTwips() const override;
  int twipsPerPixelX() const override;
  int twipsPerPixelY() const override;
  std::optional<Point> cursorPosition() const override;
  Rect workAreaPixels() const override;
  std::vector<Point> otherCopiesWindowCorners() const override;
  void messageBox(std::string_view text) override;
  std::string chooseFolder(Window& owner, std::string_view title) override;
  void openUrl(std::string_view url) override;
  void setAppPointer(Pointer pointer) override;
  void animateRects(const Rect& from, const Rect& to) override;
  void waitFor(const std::function<void()>& work) override;
  void prefetchCellPictures(std::span<const std::string> paths) override;
  void prefetchNextPage(std::span<const std::string> paths) override;
  void endProgram() override;

  // --- For the windows ------------------------------------------------------
  // True while the zoom outline is drawn: no event reaches a handler.  A
  // timer's tick due meanwhile is kept by holdTick() and delivered, once
  // for each timer, from the event loop as soon as the outline is drawn,
  // as an overdue timer ticks at once.
  bool eventsHeld() const { return animating_; }
  void holdTick(QtWindow* window, const Event& event);
  // Runs `work` (the zoom outline) with the events held.
  void holdEventsWhile(const std::function<void()>& work);
  // The windows built and not yet shown, which the zoom paints ahead.
  void notShownYet(QtWindow* window);
  void shownOrGone(const QtWindow* window);
  // True inside waitFor(): an event for a handler is kept by defer() and
  // handed to its window's deliver() once the work has ended.
  bool eventsDeferred() const { return waiting_for_work_; }
  void defer(QtWindow* window, const Event& event);
  void forgetDeferred(const QtWindow* window);
  bool requestCellPicture(const std::string& path, const void* owner,
                          std::function<void(const QImage&)> show);
  void cancelCellPictures(const void* owner);
  // Decoded by a worker inside waitFor(), so that the windows keep painting;
  // null when it cannot be decoded within kViewerDecodeTime.
  QImage viewerPicture(const std::string& path);
  // The window manager's frame as last seen around a shown window.
  QMargins frameMargins() const { return frame_; }
  void rememberFrameMargins(const QMargins& margins) { frame_ = margins; }

  // The least time between two runs of the event loop from yield(): Stop is
  // seen within a quarter of a frame.
  static constexpr std::chrono::microseconds kYieldSlice{4000};
  // How long the event loop waits at most for a cell's picture before it
  // runs again.
  static constexpr std::chrono::microseconds kCellWaitSlice{1000};
  // How often cells given up on look for their pictures.
  static constexpr std::chrono::milliseconds kLateCellPoll{10};

  // For tests and benchmarks.
  CellPrefetcher& cellPrefetcher() { return *cells_; }
  std::size_t lateCells() const { return late_.size(); }

 private:
  WindowFonts fonts_;
  DoubleClickGuard double_clicks_;
  // Shows the waiting cells whose pictures are ready, in order; with
  // `wait`, runs the event loop until every waiting cell has been shown.
  void showWaitingCells(bool wait);
  // The event loop of a yield, after the walk's before-events work.
  void handleEvents();
  // waitFor() up to `give_up`: true when the work ended by then.  Work that
  // may be left running owns all it touches.
  bool waitUntil(std::function<void()> work, Deadline give_up);
  // Joins the workers left running that have ended (all of them: `all`).
  void joinLeftWorkers(bool all);

  struct LeftWorker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Shows the pictures of the cells given up on that have come.
  void showLateCells();
  void startNextPage();

  struct WaitingCell {
    const void* owner;
    CellPrefetcher::Ticket ticket;
    std::function<void(const QImage&)> show;
    std::chrono::steady_clock::time_point requested;
    // No longer waited for by the fill of its page, nor given up yet.
    bool passed_by = false;
  };

  struct DeferredEvent {
    QtWindow* window;
    std::string control;
    Event event;
  };

  std::unique_ptr<CellPrefetcher> cells_;
  std::deque<WaitingCell> waiting_;
  std::vector<WaitingCell> late_;
  // When the fill of the page shown first gave a cell up.
  std::optional<std::chrono::steady_clock::time_point> page_gave_up_;
  QTimer late_poll_;
  std::vector<std::string> next_page_;
  QTimer next_page_start_;
  std::unique_ptr<QObject> click_watch_;
  EventSlice events_slice_{kYieldSlice};
  std::function<void()> before_events_;
  QMargins frame_;
  bool busy_ = false;
  bool animating_ = false;
  bool waiting_for_work_ = false;
  std::deque<DeferredEvent> deferred_;
  std::vector<LeftWorker> left_workers_;
  std::vector<DeferredEvent> held_ticks_;
  QTimer held_ticks_timer_;
  std::vector<QtWindow*> not_shown_;
};

}  // namespace rindova::qt

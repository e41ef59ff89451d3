/*
 * Animates a hollow rectangle moving between two screen rectangles, blocking the caller until it
 * arrives. Each frame interpolates the edges, reshapes one masked window, then pumps events until
 * that frame's deadline. The window lives on the stack of the drawing function and is hidden
 * before it returns.
 */
#include "window_backend/zoom_outline.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <chrono>
#include <thread>

namespace rindova::qt {
namespace {

constexpr int kLineWidth = 2;

class OutlineWindow : public QWidget {
 public:
  OutlineWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Holds because paintEvent fills the whole rectangle; Qt no longer clears the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void place(const QRect& r) {
    setGeometry(r);
    const QRect inner(0, 0, r.width(), r.height());
    QRegion ring(inner);
    // A rectangle 4 pixels or less in either direction has no room for a hole and stays solid.
    if (r.width() > 2 * kLineWidth && r.height() > 2 * kLineWidth)
      ring -= QRegion(inner.adjusted(kLineWidth, kLineWidth, -kLineWidth, -kLineWidth));
    setMask(ring);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
  }
};

int between(int a, int b, int frame, int frames) {
  // Multiplying before dividing keeps the fraction: 10 to 21 at frame 4 of 8 gives 10 + 44 / 8 =
  // 15. The last frame lands exactly on b.
  return a + static_cast<int>((static_cast<long long>(b) - a) * frame / frames);
}

// Window-system events only: the outline's own expose and paint.
void pumpUntil(std::chrono::steady_clock::time_point deadline) {
  // Runs at least once, so a frame whose deadline has already passed still gets painted.
  do {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < deadline);
}

}  // namespace

Rect zoomFrame(const Rect& from, const Rect& to, int frame, int frames) {
  if (frames <= 0) return to;
  return {between(from.left, to.left, frame, frames), between(from.top, to.top, frame, frames),
          between(from.right, to.right, frame, frames),
          between(from.bottom, to.bottom, frame, frames)};
}

void drawZoomOutline(const Rect& from, const Rect& to, const std::function<void()>& meanwhile) {
  OutlineWindow outline;
  const auto start = std::chrono::steady_clock::now();
  const auto step = std::chrono::milliseconds(kZoomMilliseconds / kZoomFrames);
  for (int frame = 1; frame <= kZoomFrames; ++frame) {
    const Rect r = zoomFrame(from, to, frame, kZoomFrames);
    // Rect's right and bottom are exclusive, QRect's corners inclusive: 100 to 140 becomes 100 to
    // 139, 40 wide.
    QRect shown = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).normalized();
    if (shown.width() < kLineWidth) shown.setWidth(kLineWidth);
    if (shown.height() < kLineWidth) shown.setHeight(kLineWidth);
    outline.place(shown);
    if (!outline.isVisible()) outline.show();
    outline.update();
    if (frame == 1 && meanwhile) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                      QEventLoop::ExcludeSocketNotifiers);
      meanwhile();
    }
    // Deadlines count from the start, 18 ms apart, so time spent in `meanwhile` shortens later
    // waits instead of delaying the end.
    pumpUntil(start + step * frame);
  }
  outline.hide();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace rindova::qt

// The zoom outline as the screen shows it: the outline window's frames,
// recorded as they are painted, travel from one rectangle to the other and
// the last one painted lies exactly on the target (a window's outer
// rectangle when it opens, the pointer when it closes); none stays behind.

#include "window_backend/zoom_outline.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <vector>

using namespace rindova;

namespace {

// The outline window is the one top-level window that takes no input.
bool isOutline(const QWidget& w) {
  return w.isWindow() && (w.windowFlags() & Qt::WindowTransparentForInput);
}

class PaintedOutlines : public QObject {
 public:
  PaintedOutlines() { qApp->installEventFilter(this); }
  ~PaintedOutlines() override { qApp->removeEventFilter(this); }
  std::vector<QRect> frames;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Paint && w && isOutline(*w)) frames.push_back(w->geometry());
    return false;
  }
};

QRect screenRect(const Rect& r) {
  return {QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)};
}

}  // namespace

Q_DECLARE_METATYPE(Rect)

class ZoomOutlineTest : public QObject {
  Q_OBJECT

 private slots:
  void lastFramePaintedIsTheTarget_data();
  void lastFramePaintedIsTheTarget();
};

void ZoomOutlineTest::lastFramePaintedIsTheTarget_data() {
  QTest::addColumn<Rect>("from");
  QTest::addColumn<Rect>("to");
  QTest::addColumn<QRect>("last");
  const Rect window{300, 200, 906, 765};  // a 606 x 565 window's outer rectangle
  const Rect pointer{120, 90, 120, 90};
  QTest::newRow("opening from the pointer to the window")
      << pointer << window << screenRect(window);
  // A point is drawn as the outline's smallest square, two lines wide.
  QTest::newRow("closing from the window to the pointer")
      << window << pointer << QRect(120, 90, 2, 2);
  QTest::newRow("opening towards the top left")
      << Rect{900, 700, 900, 700} << window << screenRect(window);
}

void ZoomOutlineTest::lastFramePaintedIsTheTarget() {
  QFETCH(Rect, from);
  QFETCH(Rect, to);
  QFETCH(QRect, last);
  PaintedOutlines painted;
  qt::drawZoomOutline(from, to);
  QVERIFY2(painted.frames.size() >= 2,
           qPrintable(QStringLiteral("%1 frames painted").arg(painted.frames.size())));
  QCOMPARE(painted.frames.back(), last);
  QVERIFY(painted.frames.front() != last);  // it travels
  for (QWidget* w : QApplication::topLevelWidgets())
    QVERIFY2(!(isOutline(*w) && w->isVisible()), "an outline stayed on the screen");
}

QTEST_MAIN(ZoomOutlineTest)
#include "zoom_outline_test.moc"

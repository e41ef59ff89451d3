// The skinned controls as widgets: events reaching the button's logic, the
// hover polling, the face and caption shown, the panel's frame image, and
// the pointer images.

#include "window_backend/command_widget.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "controls/button_face.h"
#include "controls/frame_painting.h"
#include "controls/memory_surface.h"
#include "window_backend/frame_panel_widget.h"
#include "window_backend/pointers.h"
#include "window_backend/qimage_surface.h"
#include "window_backend/state_pictures.h"

using namespace rindova;
using rindova::qt::CommandWidget;
using rindova::qt::FramePanelWidget;

namespace {

// The face DrawFace gives for a 77 x 25 button standing on a window of the
// application's colour.
QImage expectedFace(ButtonFace face, bool flipped, QSize size = {77, 25}) {
  qt::QImageSurface surface({size.width(), size.height()});
  const QRgb window = QApplication::palette().color(QPalette::Window).rgb();
  DrawFace(surface, {size.width() * 15, size.height() * 15}, &qt::statePicture(face, 1, window),
           flipped);
  return surface.image();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Caption text is anti-aliased: its pixels are told by their hue.
bool hasPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(QColor(image.pixel(x, y)))) return true;
  return false;
}
bool reddish(QColor c) { return c.red() > 200 && c.green() < 120 && c.blue() < 120; }
// The greyed text (172, 168, 153) is darker than the face's gradient and,
// unlike it, less blue than red.
bool greyedText(QColor c) { return c.red() < 190 && c.blue() < c.red() - 5; }

}  // namespace

class CommandWidgetTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> form_;
  CommandWidget* button_ = nullptr;
  QWidget* other_ = nullptr;

  QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

 private slots:
  void init() {
    form_ = std::make_unique<QWidget>();
    form_->resize(400, 200);
    QFont font = form_->font();
    button_ = new CommandWidget(form_.get(), {{"Caption", "終了"}}, font);
    button_->setGeometry(20, 20, 77, 25);
    other_ = new QWidget(form_.get());
    other_->setGeometry(200, 20, 77, 25);
    // The focus starts elsewhere, so that the button is Uninitialised and without focus.
    other_->setFocusPolicy(Qt::StrongFocus);
    other_->setFocus();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QVERIFY(other_->hasFocus());
    QCursor::setPos(form_->mapToGlobal(QPoint(300, 150)));
  }
  void cleanup() { form_.reset(); }

  void loadsFromStoredPropertiesAndPaintsNormal() {
    QCOMPARE(button_->caption(), std::string("終了"));
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Normal, false));
    QVERIFY(button_->readEnabled());
    QCOMPARE(button_->button().state(), ButtonState::Uninitialised);
    QCOMPARE(button_->storedProperties(), (StoredProperties{{"Caption", "終了"}}));
  }

  void hoverHighlightsAndPollingEndsIt() {
    button_->initialize();
    QTest::mouseMove(button_, button_->rect().center());
    QCursor::setPos(centreOf(button_));
    QCOMPARE(button_->button().state(), ButtonState::Highlight);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::HighLight, true));
    QCOMPARE(button_->pointerOver(), PointerOver::ThisControl);
    // Still over the control: the highlight stays across ticks.
    QTest::qWait(250);
    QCOMPARE(button_->button().state(), ButtonState::Highlight);
    // Over another control, then over the form.
    QCursor::setPos(centreOf(other_));
    QCOMPARE(button_->pointerOver(), PointerOver::Other);
    QTRY_COMPARE_WITH_TIMEOUT(button_->button().state(), ButtonState::Normal, 1000);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Normal, false));
    QTest::mouseMove(button_, button_->rect().center());
    QCursor::setPos(form_->mapToGlobal(QPoint(300, 150)));
    QCOMPARE(button_->pointerOver(), PointerOver::HostForm);
    QTRY_COMPARE_WITH_TIMEOUT(button_->button().state(), ButtonState::Normal, 1000);
  }

  // Tab brings the focus; the space bar and Enter press the button, once a
  // key press whatever its repeats; disabled, neither does.
  void keyboardPressesTheFocusedButton() {
    button_->initialize();
    QSignalSpy clicks(button_, &CommandWidget::clicked);
    button_->setFocus(Qt::TabFocusReason);
    QVERIFY(button_->hasFocus());
    QTest::keyPress(button_, Qt::Key_Space);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Pressed, false));
    QCOMPARE(clicks.count(), 0);
    QTest::keyPress(button_, Qt::Key_Space);  // a second press while held, and a repeat
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(button_, &repeat);
    QTest::keyRelease(button_, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Selected, false));
    QTest::keyClick(button_, Qt::Key_Return);
    QTest::keyClick(button_, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks.count(), 3);
    button_->setEnabledFlag(false);
    QTest::keyClick(button_, Qt::Key_Space);
    QTest::keyClick(button_, Qt::Key_Return);
    QCOMPARE(clicks.count(), 3);
  }

  void leftClickTakesFocusAndClicksOnce() {
    button_->initialize();
    QSignalSpy clicks(button_, &CommandWidget::clicked);
    QTest::mouseMove(button_, button_->rect().center());
    QCursor::setPos(centreOf(button_));
    QTest::mousePress(button_, Qt::LeftButton, {}, button_->rect().center());
    QVERIFY(button_->hasFocus());
    QCOMPARE(button_->button().state(), ButtonState::HighlightSelected);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Pressed, true));
    QTest::mouseRelease(button_, Qt::LeftButton, {}, button_->rect().center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::HighLightSelect, true));
    // Leaving the focused button shows Selected.
    QCursor::setPos(centreOf(other_));
    QTRY_COMPARE_WITH_TIMEOUT(button_->button().state(), ButtonState::Selected, 1000);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Selected, false));
    // Pressed, then left until the hover check saw it: the release does not click.
    QCursor::setPos(centreOf(button_));
    QTest::mouseMove(button_, button_->rect().center());
    QTest::mousePress(button_, Qt::LeftButton, {}, button_->rect().center());
    QCursor::setPos(centreOf(other_));
    QTRY_COMPARE_WITH_TIMEOUT(button_->button().state(), ButtonState::Selected, 1000);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, button_->rect().center());
    QCOMPARE(clicks.count(), 1);
    // A press on it is made with the pointer over it, whatever the hover
    // check saw last: that click clicks.
    QTest::mousePress(button_, Qt::LeftButton, {}, button_->rect().center());
    QTest::mouseRelease(button_, Qt::LeftButton, {}, button_->rect().center());
    QCOMPARE(clicks.count(), 2);
  }

  void rightReleaseClicksAndDisabledIgnores() {
    button_->initialize();
    QSignalSpy clicks(button_, &CommandWidget::clicked);
    QTest::mouseClick(button_, Qt::RightButton, {}, button_->rect().center());
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!button_->hasFocus());  // a right press does not take focus
    QCOMPARE(button_->button().state(), ButtonState::Normal);
    button_->setEnabledFlag(false);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Disable, false));
    QTest::mouseMove(button_, button_->rect().center());
    QTest::mouseClick(button_, Qt::LeftButton, {}, button_->rect().center());
    QTest::mouseClick(button_, Qt::RightButton, {}, button_->rect().center());
    QCOMPARE(clicks.count(), 1);
    // The left press took the focus: the state follows it, the face does not.
    QVERIFY(button_->hasFocus());
    QCOMPARE(button_->button().state(), ButtonState::Selected);
    QVERIFY(!button_->readEnabled());
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Disable, false));
  }

  void captionIsDrawnInItsColourOrGreyed() {
    button_->button().setFontColour(0x000000FF);  // red
    button_->repaint();
    const QRect caption_box(0, 5, 77, 13);
    QImage shown = button_->grab().toImage();
    QVERIFY(hasPixel(shown, caption_box, reddish));
    QVERIFY(!hasPixel(shown, caption_box, greyedText));
    button_->setEnabledFlag(false);
    button_->repaint();
    shown = button_->grab().toImage();
    QVERIFY(!hasPixel(shown, caption_box, reddish));
    QVERIFY(hasPixel(shown, caption_box, greyedText));
    // Setting the caption repaints the caption, not the face.
    const QImage face = button_->faceImage();
    button_->setCaption("ｽﾄｯﾌﾟ");
    QCOMPARE(button_->caption(), std::string("ｽﾄｯﾌﾟ"));
    QCOMPARE(button_->faceImage(), face);
  }

  void idlePollingPaintsNothing() {
    button_->initialize();
    QTest::mouseMove(button_, button_->rect().center());
    QCursor::setPos(centreOf(other_));
    QTRY_COMPARE_WITH_TIMEOUT(button_->button().state(), ButtonState::Normal, 1000);
    QCoreApplication::processEvents();
    PaintCounter counter(button_);
    QTest::qWait(500);
    QCOMPARE(counter.paints, 0);
    // Reading Enabled repaints the same face: the image is kept, no paint is asked for.
    button_->readEnabled();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
  }

  void resizeRepaintsTheFaceAtTheNewSize() {
    button_->resize(25, 25);
    QCOMPARE(button_->faceImage(), expectedFace(ButtonFace::Normal, false, {25, 25}));
  }

  void clickHandlerMayDestroyTheButtonLater() {
    button_->initialize();
    QPointer<CommandWidget> guard(button_);
    connect(button_, &CommandWidget::clicked, button_, &QObject::deleteLater);
    QTest::mouseMove(button_, button_->rect().center());
    QTest::mouseClick(button_, Qt::LeftButton, {}, button_->rect().center());
    QTRY_VERIFY(guard.isNull());
  }

  void panelPaintsItsFrameAndRepaintsOnResize() {
    const StoredProperties stored = {{"FrameStyle", "0"},
                                     {"FillColour", "14737632"},
                                     {"BackColour", "14737632"},
                                     {"BackColourIs", "1"},
                                     {"BorderColour", "12583104"}};
    auto* panel = new FramePanelWidget(form_.get(), stored, QColor(255, 255, 255));
    panel->setGeometry(0, 0, 593, 97);
    panel->show();
    QCOMPARE(panel->panel().frameStyle(), 0);
    MemorySurface expected({593, 97});
    DrawFrame(expected, panel->panel().properties(), {0x00FFFFFF, 8895, 1455, 15});
    QCOMPARE(panel->frameImage().size(), QSize(593, 97));
    for (int y = 0; y < 97; y += 3)
      for (int x = 0; x < 593; x += 3)
        QCOMPARE(qt::fromQRgb(panel->frameImage().pixel(x, y)), expected.pixel(x, y));
    panel->resize(300, 50);
    QCOMPARE(panel->frameImage().size(), QSize(300, 50));
    QCOMPARE(qt::fromQRgb(panel->frameImage().pixel(150, 0)), 0x00C000C0u);
    QCOMPARE(qt::fromQRgb(panel->frameImage().pixel(297, 25)), rgb(172, 172, 172));
  }

  // The face's outermost ring is what the button stands on: its window's
  // colour, or the fill of the panel that holds it.
  void outerRingIsWhatTheButtonStandsOn() {
    QWidget form;
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(250, 240, 230));
    form.setPalette(palette);
    form.resize(300, 200);
    auto* on_window = new CommandWidget(&form, {{"Caption", "終了"}}, form.font());
    on_window->setGeometry(10, 10, 77, 25);
    auto* panel = new FramePanelWidget(&form, {{"FrameStyle", "0"}, {"FillColour", "14737632"}},
                                       QColor(255, 255, 255));
    panel->setGeometry(0, 100, 200, 80);
    auto* on_panel = new CommandWidget(panel, {{"Caption", "検索ﾌｫﾙﾀﾞ"}}, form.font());
    on_panel->setGeometry(10, 10, 77, 25);
    form.show();
    on_window->initialize();
    on_panel->initialize();
    QTRY_COMPARE(on_window->faceImage().pixel(0, 12), qRgb(250, 240, 230));
    QCOMPARE(on_window->faceImage().pixel(38, 0), qRgb(250, 240, 230));
    QCOMPARE(on_panel->faceImage().pixel(0, 12), qRgb(224, 224, 224));
    QCOMPARE(on_panel->faceImage().pixel(76, 24), qRgb(224, 224, 224));
  }

  void panelFollowsTheAmbientBackground() {
    auto* panel = new FramePanelWidget(form_.get(), {{"FrameStyle", "2"}}, QColor(224, 224, 224));
    panel->setGeometry(0, 0, 100, 50);
    panel->show();
    QCOMPARE(qt::fromQRgb(panel->frameImage().pixel(50, 25)), 0x00E0E0E0u);
    panel->setAmbientBackground(QColor(0, 0, 255));
    QCOMPARE(qt::fromQRgb(panel->frameImage().pixel(50, 25)), rgb(0, 0, 255));
  }

  void pointerImages() {
    const QCursor hand = qt::handPointer();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    QCOMPARE(hand.hotSpot(), QPoint(12, 1));
    const QImage hand_image = hand.pixmap().toImage();
    QCOMPARE(hand_image.size(), QSize(32, 32));
    QCOMPARE(hand_image.pixel(12, 1), qRgba(0, 0, 0, 255));  // the fingertip's outline
    QCOMPARE(qAlpha(hand_image.pixel(0, 0)), 0);
    const QCursor link = qt::linkPointer();
    QCOMPARE(link.hotSpot(), QPoint(1, 1));
    QCOMPARE(link.pixmap().size(), QSize(32, 32));
  }
};

QTEST_MAIN(CommandWidgetTest)
#include "command_widget_test.moc"

// Input through the Qt backend: presses fed to the windows as the window
// system hands them to Qt, so that Qt's own pairing of presses into
// double-clicks takes part; the keys the viewer acts on; its picture box
// scaled to fit; the keys of the main window's grid and text boxes.

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/image_viewer_layout.h"
#include "search/main_window_layout.h"
#include "window_backend/qt_control.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

namespace {

// The control name is copied into a string of its own, so a record stays readable after the event
// that brought it is gone.
struct Recorded {
  std::string control;
  EventKind kind;
  Key key;
};

// Stands in for the program's handler and keeps events in the order they came. In each test it is
// declared before the window it serves, so it is destroyed after that window.
class RecordingHandler : public EventHandler {
 public:
  void handleEvent(const Event& e) override {
    events.push_back({std::string(e.control), e.kind, e.key});
    // The record is made before the hook runs, so an event whose hook unloads the window is still
    // counted.
    if (onEvent) onEvent(e);
  }
  // An empty control name counts the window's own events. The index is not recorded here, so
  // elements of a control array would be counted together.
  int count(std::string_view control, EventKind kind) const {
    int n = 0;
    for (const auto& e : events)
      if (e.control == control && e.kind == kind) ++n;
    return n;
  }
  std::vector<Recorded> events;
  std::function<void(const Event&)> onEvent;
};

// A window holding one image cell, as the main window's grid does.
WindowDesign cellWindowDesign() {
  WindowDesign w;
  w.name = "Cells";
  w.client_width = 200 * kTwipsPerPixel;
  w.client_height = 200 * kTwipsPerPixel;
  ControlDesign cell;
  cell.name = "pImage";
  cell.index = 1;
  cell.kind = ControlKind::Image;
  // The cell covers pixels 40 to 71 of the 200 x 200 client area in both directions, leaving bare
  // surface around it.
  cell.left = 40 * kTwipsPerPixel;
  cell.top = 40 * kTwipsPerPixel;
  cell.width = 32 * kTwipsPerPixel;
  cell.height = 32 * kTwipsPerPixel;
  cell.stretch = true;
  w.controls.push_back(cell);
  return w;
}

// The cast is to a reference, so a control that is not a Qt one throws std::bad_cast here instead
// of giving a null widget.
QWidget* widgetOf(Control& control) { return dynamic_cast<qt::QtControl&>(control).widget(); }
QWidget* surfaceOf(Window& window) { return dynamic_cast<qt::QtWindow&>(window).widget(); }

// Hands a press or release at the global point to the top-level window as
// the window system would, stamped with `ms`.
void send(QWidget* topLevel, QPoint global, QEvent::Type type, Qt::MouseButton button, int ms) {
  // A widget has no window handle until its native window exists, so callers show the window and
  // wait for its exposure first.
  QWindow* window = topLevel->windowHandle();
  const QPointF local = window->mapFromGlobal(global);
  // Qt expects the buttons held after the event: the pressed one for a press, none for a release.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
  // The stamp is what Qt measures the double-click interval by, so the tests set the time between
  // presses without waiting for it.
  qt_handleMouseEvent(window, local, global, held, button, type, {}, ms);
}

enum class CloseBy { PressOnPicture, ClickOnSurface };
enum class Second { SoonAfter, AfterTheInterval };

}  // namespace

// QtTest stores column values in QVariant, which needs these types declared. The macro specialises
// a Qt template and so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(CloseBy)
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(Second)

class InputRoutingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { services_ = std::make_unique<qt::QtWindowServices>(); }
  void secondPressOfADoubleClickThatClosedTheViewerReachesNothing_data();
  void secondPressOfADoubleClickThatClosedTheViewerReachesNothing();
  void doubleClickOnACellStillOpens();
  void keysReachTheViewerAsItsOwn_data();
  void keysReachTheViewerAsItsOwn();
  void pictureBoxShowsItsPictureScaled();
  void mainWindowKeysReachTheirControls();

 private:
  std::unique_ptr<qt::QtWindowServices> services_;
  int clock_ = 100000;  // ms; each case starts well after the last
};

void InputRoutingTest::secondPressOfADoubleClickThatClosedTheViewerReachesNothing_data() {
  QTest::addColumn<CloseBy>("closeBy");
  QTest::addColumn<Second>("second");
  QTest::addColumn<bool>("reachesTheCell");
  QTest::newRow("press on the picture, second press soon after: nothing")
      << CloseBy::PressOnPicture << Second::SoonAfter << false;
  QTest::newRow("click on the surface, second press soon after: nothing")
      << CloseBy::ClickOnSurface << Second::SoonAfter << false;
  // The contrast to the first row: same press, same place, but late enough to be a press in its
  // own right. It shows that the cell is reachable at that point.
  QTest::newRow("press on the picture, a later press: a press on the cell")
      << CloseBy::PressOnPicture << Second::AfterTheInterval << true;
}

// Lays a viewer over the cell, closes it with the first press or click, then feeds a second press
// at the same screen point to the main window beneath. Just the time between the two presses
// decides whether the cell may hear of it.
void InputRoutingTest::secondPressOfADoubleClickThatClosedTheViewerReachesNothing() {
  QFETCH(CloseBy, closeBy);
  QFETCH(Second, second);
  QFETCH(bool, reachesTheCell);

  RecordingHandler cells;
  auto main = services_->createWindow(cellWindowDesign(), cells);
  main->moveTwips({100 * kTwipsPerPixel, 100 * kTwipsPerPixel});
  main->show();
  QVERIFY(QTest::qWaitForWindowExposed(surfaceOf(*main)));
  QWidget* cell = widgetOf(main->control("pImage", 1));
  // Kept in screen coordinates, because both windows are given the same point: the pointer does
  // not move between the two presses.
  const QPoint spot = cell->mapToGlobal(cell->rect().center());

  RecordingHandler viewerEvents;
  auto viewer = services_->createWindow(viewerWindowDesign(), viewerEvents);
  // Closes the viewer on the picture's MouseDown or on the surface's own Click. In the first case
  // the viewer is already unloaded when the release below is sent.
  viewerEvents.onEvent = [&](const Event& e) {
    const bool press = e.control == "Pic_A" && e.kind == EventKind::MouseDown;
    const bool click = e.control.empty() && e.kind == EventKind::Click;
    if (press || click) viewer->unload();
  };
  QWidget* viewerSurface = surfaceOf(*viewer);
  viewer->show();
  QVERIFY(QTest::qWaitForWindowExposed(viewerSurface));
  // The picture under the pointer, or the surface around it.
  QWidget* picture = widgetOf(viewer->control("Pic_A"));
  const QPoint onViewer = viewerSurface->mapFromGlobal(spot);
  const QPoint pictureAt =
      closeBy == CloseBy::PressOnPicture ? onViewer - QPoint(5, 5) : onViewer + QPoint(60, 60);
  // The empty picture is 45 x 49 pixels. Moved 5 pixels up and left of the point, it lies under
  // the pointer; moved 60 pixels down and right, it leaves the point on the bare surface.
  picture->move(pictureAt);

  const int first = clock_;
  send(viewerSurface, spot, QEvent::MouseButtonPress, Qt::LeftButton, first);
  send(viewerSurface, spot, QEvent::MouseButtonRelease, Qt::LeftButton, first + 60);
  QVERIFY(dynamic_cast<qt::QtWindow&>(*viewer).unloaded());

  // Qt's default double-click interval is 400 ms. With the first press at 100000, the second comes
  // at 100180, inside it, or at 101200, well past it.
  const int gap = second == Second::SoonAfter ? 180 : 1200;
  QWidget* mainSurface = surfaceOf(*main);
  send(mainSurface, spot, QEvent::MouseButtonPress, Qt::LeftButton, first + gap);
  send(mainSurface, spot, QEvent::MouseButtonRelease, Qt::LeftButton, first + gap + 60);
  // The last stamp used is at most 1260 ms after the first, so ten seconds on, the next case's
  // first press cannot pair with this one's last.
  clock_ += 10000;

  QCOMPARE(cells.count("pImage", EventKind::DblClick), 0);
  // No DblClick is allowed in any row, and a MouseDown just in the late one. A soon second press
  // must therefore be dropped, not turned into a plain press.
  QCOMPARE(cells.count("pImage", EventKind::MouseDown), reachesTheCell ? 1 : 0);
}

// Two presses on the cell itself stay a double-click.
void InputRoutingTest::doubleClickOnACellStillOpens() {
  RecordingHandler cells;
  auto main = services_->createWindow(cellWindowDesign(), cells);
  main->show();
  QVERIFY(QTest::qWaitForWindowExposed(surfaceOf(*main)));
  QWidget* cell = widgetOf(main->control("pImage", 1));
  const QPoint spot = cell->mapToGlobal(cell->rect().center());
  QWidget* surface = surfaceOf(*main);
  const int first = clock_;
  send(surface, spot, QEvent::MouseButtonPress, Qt::LeftButton, first);
  send(surface, spot, QEvent::MouseButtonRelease, Qt::LeftButton, first + 60);
  send(surface, spot, QEvent::MouseButtonPress, Qt::LeftButton, first + 180);
  send(surface, spot, QEvent::MouseButtonRelease, Qt::LeftButton, first + 240);
  clock_ += 10000;
  // The second press, 180 ms after the first, arrives as DblClick in place of a second MouseDown,
  // hence one of each.
  QCOMPARE(cells.count("pImage", EventKind::MouseDown), 1);
  QCOMPARE(cells.count("pImage", EventKind::DblClick), 1);
}

void InputRoutingTest::keysReachTheViewerAsItsOwn_data() {
  QTest::addColumn<int>("qtKey");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<Key>("key");
  QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << Key::Escape;
  QTest::newRow("Return") << int(Qt::Key_Return) << 0 << Key::Enter;
  // Qt marks keypad keys with a modifier of their own. It must not rule the key out, as Ctrl and
  // Shift do in the last rows.
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << Key::Enter;
  QTest::newRow("Space") << int(Qt::Key_Space) << 0 << Key::Space;
  QTest::newRow("Right") << int(Qt::Key_Right) << 0 << Key::Right;
  QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << Key::PageUp;
  QTest::newRow("F") << int(Qt::Key_F) << 0 << Key::F;
  QTest::newRow("menu key") << int(Qt::Key_Menu) << 0 << Key::ContextMenu;
  QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << Key::ContextMenu;
  // Key::None stands for a key that must raise no KeyDown at all, not for an event carrying that
  // value.
  QTest::newRow("F10 alone: none") << int(Qt::Key_F10) << 0 << Key::None;
  QTest::newRow("Ctrl+F: none") << int(Qt::Key_F) << int(Qt::ControlModifier) << Key::None;
  QTest::newRow("Shift+Right: none") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << Key::None;
}

void InputRoutingTest::keysReachTheViewerAsItsOwn() {
  QFETCH(int, qtKey);
  QFETCH(int, modifiers);
  QFETCH(Key, key);
  RecordingHandler events;
  auto viewer = services_->createWindow(viewerWindowDesign(), events);
  viewer->show();
  QWidget* surface = surfaceOf(*viewer);
  QVERIFY(QTest::qWaitForWindowExposed(surface));
  // Sends a press and a release; the count of one below also shows that the release adds no
  // KeyDown.
  QTest::keyClick(surface, static_cast<Qt::Key>(qtKey), Qt::KeyboardModifiers(modifiers));
  if (key == Key::None) {
    QCOMPARE(events.count("", EventKind::KeyDown), 0);
    return;
  }
  QCOMPARE(events.count("", EventKind::KeyDown), 1);
  // The count just checked guarantees an element, since a failed QCOMPARE leaves the function.
  QCOMPARE(events.events.back().key, key);
}

// Fitted, the box shows the picture smoothly scaled and takes that size;
// the picture's own size stays what it was; natural again, all as loaded.
void InputRoutingTest::pictureBoxShowsItsPictureScaled() {
  QTemporaryDir dir;
  QImage made(400, 200, QImage::Format_RGB32);
  made.fill(Qt::red);
  const QString file = dir.filePath("wide.bmp");
  QVERIFY(made.save(file, "BMP"));
  RecordingHandler events;
  auto viewer = services_->createWindow(viewerWindowDesign(), events);
  PictureHolder& picture = viewer->picture("Pic_A");
  QVERIFY(picture.loadPicture(file.toStdString()));
  picture.showScaledTo(Size{100, 50});
  // No event loop runs in between, so the box must take its new size inside the call.
  QCOMPARE(widgetOf(picture)->size(), QSize(100, 50));
  // The inner parentheses keep the commas within the braces from splitting the macro's arguments.
  QCOMPARE(picture.pictureSize(), (std::optional<Size>{Size{400, 200}}));
  picture.showScaledTo(std::nullopt);
  QCOMPARE(widgetOf(picture)->size(), QSize(400, 200));
  picture.clearPicture();
  // Without a picture the box falls back to its designed size, 675 x 735 twips at 15 to the pixel.
  QCOMPARE(widgetOf(picture)->size(), QSize(45, 49));
}

// The grid takes the keyboard from Tab and draws its ring while it has it;
// Enter in a one-line text box is its KeyDown.
void InputRoutingTest::mainWindowKeysReachTheirControls() {
  struct KeyEvent {
    std::string control;
    Key key;
  };
  std::vector<KeyEvent> keys;
  RecordingHandler events;
  // Keeps KeyDown events of all controls in one list, so that their order across controls can be
  // checked.
  events.onEvent = [&](const Event& e) {
    if (e.kind == EventKind::KeyDown) keys.push_back({std::string(e.control), e.key});
  };
  auto main = services_->createWindow(mainWindowDesign(), events);
  main->show();
  QVERIFY(QTest::qWaitForWindowExposed(surfaceOf(*main)));
  QWidget* grid = widgetOf(main->control("Pic_BK"));
  // Tab alone gives the grid the focus; a click on it leaves the focus where it was.
  QCOMPARE(grid->focusPolicy(), Qt::TabFocus);
  main->picture("Pic_BK").setFocusRing(Rect{8, 8, 40, 40});
  const QColor ring = grid->palette().color(QPalette::Highlight);
  // Pixel (6, 20) lies two pixels left of the rectangle's edge at 8 and within its height, so the
  // ring is looked for just outside the rectangle it was given.
  QVERIFY(grid->grab().toImage().pixelColor(6, 20) != ring);  // no focus: no ring
  grid->setFocus(Qt::TabFocusReason);
  // Focus needs an active window, and activation may arrive some turns of the event loop later.
  QTRY_VERIFY(grid->hasFocus());
  QCOMPARE(grid->grab().toImage().pixelColor(6, 20), ring);
  QTest::keyClick(grid, Qt::Key_Right);
  QTest::keyClick(grid, Qt::Key_Menu);
  QTest::keyClick(grid, Qt::Key_A);  // not one of its keys
  QWidget* folder = widgetOf(main->control("txt_Folder"));
  folder->setFocus(Qt::TabFocusReason);
  QTest::keyClick(folder, Qt::Key_Return);
  // The line edit lets Return on to the window too, whose own KeyDown the
  // main window does not route.
  QCOMPARE(keys.size(), 4u);
  // The four are Right and the menu key from the grid, then Return from the text box and again
  // from the window, whose name is empty. The letter A added none.
  QCOMPARE(keys[3].control, std::string());
  QCOMPARE(keys[0].control, std::string("Pic_BK"));
  QCOMPARE(keys[0].key, Key::Right);
  QCOMPARE(keys[1].key, Key::ContextMenu);
  QCOMPARE(keys[2].control, std::string("txt_Folder"));
  QCOMPARE(keys[2].key, Key::Enter);
}

QTEST_MAIN(InputRoutingTest)
#include "input_routing_test.moc"

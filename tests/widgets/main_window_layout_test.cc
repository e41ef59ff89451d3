// The Qt backend building the main window from its layout table, and the
// backend's own behaviour: coalesced setters, scroll bar and check box
// events, yield, control arrays, timers, the viewer's picture box, closing
// and unloading.

#include "search/main_window_layout.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/image_viewer_layout.h"
#include "window_backend/command_widget.h"
#include "window_backend/frame_panel_widget.h"
#include "window_backend/picture_widgets.h"
#include "window_backend/pointers.h"
#include "window_backend/qt_control.h"
#include "window_backend/qt_conversions.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

namespace rindova {
// Readable values in failure messages.
char* toString(const Point& p) {
  // QCOMPARE finds these overloads through the namespace of the compared type. The returned array
  // is allocated on the heap and QtTest deletes it after printing.
  return QTest::toString(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y));
}
char* toString(const Size& s) {
  return QTest::toString(QStringLiteral("%1 x %2").arg(s.width).arg(s.height));
}
}  // namespace rindova

namespace {

// Holds its own copy of the control's name, so that a record outlasts its event. The index tells
// the elements of a control array apart.
struct Recorded {
  std::string control;
  int index;
  EventKind kind;
  MouseButton button;
};

// Records first and then calls the optional hook, so an event is counted even when its hook
// unloads the window.
class RecordingHandler : public EventHandler {
 public:
  void handleEvent(const Event& e) override {
    events.push_back({std::string(e.control), e.index, e.kind, e.button});
    if (onEvent) onEvent(e);
  }
  // The default index of -1 fits single controls and the window itself, whose name is empty. For
  // an array element the index must be given: "pImage" without 1 counts nothing from the first
  // cell.
  int count(std::string_view control, EventKind kind, int index = -1) const {
    int n = 0;
    for (const auto& e : events)
      if (e.control == control && e.kind == kind && e.index == index) ++n;
    return n;
  }
  std::vector<Recorded> events;
  std::function<void(const Event&)> onEvent;
};

// Gives null for a timer or a line, which have no widget; other kinds have one.
QWidget* widgetOf(Control& control) { return dynamic_cast<qt::QtControl&>(control).widget(); }

// Finds single controls, not array elements. The pointer leads into the layout table itself, so it
// relies on mainWindowDesign() handing out the same lasting table at each call.
const ControlDesign* designOf(std::string_view name) {
  for (const auto& c : mainWindowDesign().controls)
    if (c.name == name && c.index == -1) return &c;
  return nullptr;
}

// A name that is not in the table gives false, which leaves twips as the unit for controls placed
// on the window itself.
bool isPictureBox(std::string_view name) {
  const ControlDesign* c = designOf(name);
  return c && c->kind == ControlKind::PictureBox;
}

// How a control's designed box is checked: whole, or for a label that sizes
// itself, by the edge it keeps.
enum class Anchor { Box, Left, Right };

bool hasNonAscii(const std::string& text) {
  // Read as unsigned, because plain char may be signed and a UTF-8 byte such as 0xEF would then
  // compare as negative.
  for (unsigned char ch : text)
    if (ch >= 0x80) return true;
  return false;
}

}  // namespace

// Lets data rows carry these types through QVariant. It has to stand at global scope, since it
// specialises a Qt template.
Q_DECLARE_METATYPE(const ControlDesign*)
Q_DECLARE_METATYPE(Anchor)

class MainWindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void controlMatchesTable_data();
  void controlMatchesTable();
  void controlStandsWhereTheWindowDesignPutsIt_data();
  void controlStandsWhereTheWindowDesignPutsIt();
  void viewerIsAFixedDialogWithAnEmptyPictureBox();
  void windowIsTheDesignSize();
  void controlsComeInTableOrder();
  void japaneseCaptionsGetAJapaneseFace();

  void textSettersAreCoalesced();
  void autoSizedLabelFitsItsCaption();
  void scrollBarRaisesChangeOncePerChange();
  void scrollBarDragRaisesScrollThenOneChange();
  void checkBoxValues();
  void checkBoxIsDrawnWholeOnItsBackColour_data();
  void checkBoxIsDrawnWholeOnItsBackColour();
  void pointerTellsWhatAClickDoes();
  void userClicksReachTheHandler();
  void titleBarCloseIsDeliveredAndRefused();
  void yieldProcessesEventsInATightLoop();
  void pacedControlsAreRedrawnAtMostEveryOtherFrame_data();
  void pacedControlsAreRedrawnAtMostEveryOtherFrame();
  void createElementCopiesElementOneHidden();
  void timerTicksWhileEnabled();
  void viewerPictureBoxSizesItselfToItsPicture();
  void showModalReturnsOnUnload();

 private:
  Control& control(std::string_view name, int index = -1) { return window_->control(name, index); }
  QWidget* widget(std::string_view name, int index = -1) { return widgetOf(control(name, index)); }

  // Members are destroyed in reverse order, so the window goes before the handler it reports to
  // and the services that made it.
  std::unique_ptr<qt::QtWindowServices> services_;
  RecordingHandler handler_;
  std::unique_ptr<Window> window_;
};

void MainWindowLayoutTest::initTestCase() { services_ = std::make_unique<qt::QtWindowServices>(); }

// QtTest calls this before each test function and each data row, so every row starts on a fresh
// window in its designed state, with no events or hook left from the last.
void MainWindowLayoutTest::init() {
  handler_.events.clear();
  handler_.onEvent = nullptr;
  window_ = services_->createWindow(mainWindowDesign(), handler_);
  window_->show();
  // Waits for the window to be on screen; the tests that grab, click or type depend on that.
  QVERIFY(QTest::qWaitForWindowExposed(dynamic_cast<qt::QtWindow&>(*window_).widget()));
}

void MainWindowLayoutTest::cleanup() {
  window_.reset();
  // The widget may be left to a deferred delete, which this loop-free point would not carry out by
  // itself. Sending those events here, for all receivers, keeps old windows from piling up behind
  // the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------------------

void MainWindowLayoutTest::controlMatchesTable_data() {
  QTest::addColumn<const ControlDesign*>("design");
  for (const ControlDesign& c : mainWindowDesign().controls) {
    // Array elements are named with their index, such as "PCheck(0)", and single controls by name
    // alone, so that row names stay distinct.
    const std::string row = c.index < 0 ? c.name : c.name + "(" + std::to_string(c.index) + ")";
    // newRow copies the name, so the local string may go. The row keeps a pointer to the table's
    // entry, not a copy of it.
    QTest::newRow(row.c_str()) << &c;
  }
}

// Takes one table entry and checks the built control three ways: its widget class and the
// properties of its kind, its parent, and its place and size both on the widget and through the
// Control interface.
void MainWindowLayoutTest::controlMatchesTable() {
  QFETCH(const ControlDesign*, design);
  Control& c = control(design->name, design->index);
  QWidget* w = widgetOf(c);
  QCOMPARE(c.enabled(), design->enabled);
  QCOMPARE(c.visible(), design->visible);

  // These two kinds are not widgets, so for them the check ends with the flags above; the rest
  // needs a widget to look at.
  if (design->kind == ControlKind::Timer || design->kind == ControlKind::Line) {
    QVERIFY(w == nullptr);
    return;
  }
  QVERIFY(w != nullptr);

  // Kind.
  switch (design->kind) {
    case ControlKind::Command: {
      auto* button = qobject_cast<qt::CommandWidget*>(w);
      QVERIFY(button);
      QCOMPARE(button->caption(), design->caption);
      // Read a second time through the window's interface, which must agree with what the widget
      // holds.
      QCOMPARE(window_->command(design->name).caption(), design->caption);
      QVERIFY(window_->isCommand(c));
      break;
    }
    case ControlKind::Frame:
      QVERIFY(qobject_cast<qt::FramePanelWidget*>(w));
      break;
    case ControlKind::CheckBox: {
      auto* box = qobject_cast<QCheckBox*>(w);
      QVERIFY(box);
      QCOMPARE(box->text().toStdString(), design->caption);
      QCOMPARE(box->checkState(), Qt::Unchecked);
      break;
    }
    case ControlKind::TextBox:
      // The same table kind is built as one of two widget classes, and the multi_line flag decides
      // which.
      if (design->multi_line) {
        auto* edit = qobject_cast<QPlainTextEdit*>(w);
        QVERIFY(edit);
        QCOMPARE(edit->isReadOnly(), design->read_only);
      } else {
        auto* edit = qobject_cast<QLineEdit*>(w);
        QVERIFY(edit);
        QCOMPARE(edit->isReadOnly(), design->read_only);
      }
      QCOMPARE(window_->textBox(design->name).text(), design->caption);
      break;
    case ControlKind::Label: {
      auto* label = qobject_cast<QLabel*>(w);
      QVERIFY(label);
      QCOMPARE(label->text().toStdString(), design->caption);
      QCOMPARE(label->font().underline(), design->underline);
      // A transparent label must not paint its own background, or it would cover what lies behind
      // it.
      QCOMPARE(label->autoFillBackground(), !design->transparent);
      QCOMPARE(label->frameShape() != QFrame::NoFrame, design->single_border);
      break;
    }
    case ControlKind::PictureBox:
      QVERIFY(qobject_cast<qt::PictureBoxWidget*>(w));
      break;
    case ControlKind::Image:
      QVERIFY(qobject_cast<qt::ImageCellWidget*>(w));
      break;
    case ControlKind::HScrollBar: {
      auto* bar = qobject_cast<QScrollBar*>(w);
      QVERIFY(bar);
      QCOMPARE(bar->orientation(), Qt::Horizontal);
      break;
    }
    case ControlKind::Timer:
    case ControlKind::Line:
      break;
  }
  // Read as an implication: whatever the window calls a command must be one in the table. The
  // converse is checked in the Command case above.
  QVERIFY(!window_->isCommand(c) || design->kind == ControlKind::Command);

  // Container.
  QWidget* container = design->container.empty() ? dynamic_cast<qt::QtWindow&>(*window_).widget()
                                                 : widget(design->container);
  QCOMPARE(w->parentWidget(), container);

  // Place and size: twips / 15, except inside a picture box (pixels).
  const int scale = isPictureBox(design->container) ? 1 : kTwipsPerPixel;
  // On the window or in a frame, 120 twips become 8 pixels. In a picture box the table already
  // holds pixels, so an 8 there stays 8; dividing again would give 0.
  const QRect designed(design->left / scale, design->top / scale, design->width / scale,
                       design->height / scale);
  // The designed width and height do not bind such a label. Its size must come from the font and
  // caption, while its top and one side stay where the table puts them.
  if (design->kind == ControlKind::Label && design->auto_size) {
    const QFontMetrics metrics(w->font());
    const QRect fitted = w->geometry();
    QCOMPARE(fitted.top(), designed.top());
    QCOMPARE(fitted.width(), metrics.horizontalAdvance(QString::fromStdString(design->caption)));
    QCOMPARE(fitted.height(), metrics.height());
    // A right-aligned label keeps its right edge and grows to the left. The count label, at 8040
    // twips and 675 wide, ends at pixel 536 + 45 = 581 whatever its caption.
    if (design->right_aligned)
      QCOMPARE(fitted.x() + fitted.width(), designed.x() + designed.width());
    else
      QCOMPARE(fitted.left(), designed.left());
    // The control reports the fitted size, not the designed one, converted back to the unit of its
    // container.
    QCOMPARE(c.size(), (Size{fitted.width() * scale, fitted.height() * scale}));
  } else {
    QCOMPARE(w->geometry(), designed);
    // The control answers in the table's own unit, while the widget above is compared in pixels.
    QCOMPARE(c.position(), (Point{design->left, design->top}));
    QCOMPARE(c.size(), (Size{design->width, design->height}));
  }
}

// The main window as its design lists it, written out here rather than read
// from the layout table, so that a wrong row in the table fails.  Places in
// twips, relative to the container; of a label that sizes itself to its
// caption only the edge it is anchored at is fixed.

void MainWindowLayoutTest::controlStandsWhereTheWindowDesignPutsIt_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("index");
  QTest::addColumn<QByteArray>("widget_class");
  QTest::addColumn<QString>("container");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<Anchor>("anchor");
  QTest::addColumn<QString>("caption");  // null: not checked

  // Written with their namespace, because inherits() compares against the full class name in the
  // widget's meta-object.
  const QByteArray frame = "rindova::qt::FramePanelWidget";
  const QByteArray command = "rindova::qt::CommandWidget";
  // A default-made QString is null and skips the caption check. The "" in other rows is empty but
  // not null, so those boxes are checked to be empty.
  const QString none;
  struct Row {
    const char* name;
    int index;
    QByteArray widget_class;
    const char* container;
    // A width of 0 stands in the left-anchored rows, where just the top left corner is compared.
    // The right-anchored row needs its real width, since the edge is computed from it.
    QRect twips;
    Anchor anchor;
    QString caption;
  };
  const Row rows[] = {
      {"GFXFrameX2", -1, frame, "", {120, 120, 8895, 1455}, Anchor::Box, none},
      {"PCheck", 0, "QCheckBox", "GFXFrameX2", {120, 120, 735, 195}, Anchor::Box, "BMP"},
      {"PCheck", 1, "QCheckBox", "GFXFrameX2", {960, 120, 795, 195}, Anchor::Box, "JPG"},
      {"PCheck", 2, "QCheckBox", "GFXFrameX2", {1860, 120, 675, 195}, Anchor::Box, "GIF"},
      {"PCheck", 3, "QCheckBox", "GFXFrameX2", {2640, 120, 675, 195}, Anchor::Box, "ICO"},
      {"PCheck", 4, "QCheckBox", "GFXFrameX2", {3480, 120, 795, 195}, Anchor::Box, "WMF"},
      {"Cmd_Folder", -1, command, "GFXFrameX2", {120, 420, 1155, 375}, Anchor::Box, "検索ﾌｫﾙﾀﾞ"},
      {"txt_Folder", -1, "QLineEdit", "GFXFrameX2", {1320, 480, 7335, 315}, Anchor::Box, ""},
      {"Chk_Size", -1, "QCheckBox", "GFXFrameX2", {120, 900, 1155, 255}, Anchor::Box, "ｻｲｽﾞ指定"},
      {"T_From", -1, "QLineEdit", "GFXFrameX2", {1320, 900, 795, 315}, Anchor::Box, ""},
      {"Label1", -1, "QLabel", "GFXFrameX2", {2220, 960, 0, 195}, Anchor::Left, "≦ ﾌｧｲﾙｻｲｽﾞ(KB) ≦"},
      {"T_To", -1, "QLineEdit", "GFXFrameX2", {4020, 900, 795, 315}, Anchor::Box, ""},
      {"lbl_F_Cnt", -1, "QLabel", "GFXFrameX2", {8040, 1080, 675, 195}, Anchor::Right, "999,999"},
      {"Scan_Start", -1, command, "", {120, 1620, 1155, 375}, Anchor::Box, "ｽｷｬﾝ開始"},
      {"txt_F_Name", -1, "QPlainTextEdit", "", {1320, 1620, 6435, 495}, Anchor::Box, none},
      {"Cmd_Stop", -1, command, "", {7800, 1620, 1155, 375}, Anchor::Box, "ｽﾄｯﾌﾟ"},
      {"GFXFrameX1", -1, frame, "", {120, 2220, 8895, 4695}, Anchor::Box, none},
      {"Pic_BK",
       -1,
       "rindova::qt::PictureBoxWidget",
       "GFXFrameX1",
       {120, 120, 8595, 4395},
       Anchor::Box,
       none},
      {"pImage",
       1,
       "rindova::qt::ImageCellWidget",
       "Pic_BK",
       {120, 120, 480, 480},
       Anchor::Box,
       none},
      {"Cmd_Copy", -1, command, "", {120, 6960, 1455, 375}, Anchor::Box, "ｺﾋﾟｰ先ﾌｫﾙﾀﾞ"},
      {"lbl_CopyF", -1, "QLabel", "", {1620, 6960, 7335, 495}, Anchor::Box, none},
      {"Cmd_Befor", -1, command, "", {5040, 7620, 375, 375}, Anchor::Box, "<"},
      {"Cmd_Page", -1, command, "", {5460, 7620, 1635, 375}, Anchor::Box, "1ﾍﾟｰｼﾞ"},
      {"Cmd_Next", -1, command, "", {7140, 7620, 375, 375}, Anchor::Box, ">"},
      {"Cmd_End", -1, command, "", {7560, 7620, 1395, 375}, Anchor::Box, "終了"},
      {"P_HScroll", -1, "QScrollBar", "", {5460, 8040, 1635, 255}, Anchor::Box, none},
      {"lbl_URL", -1, "QLabel", "", {180, 8100, 0, 195}, Anchor::Left, none},
  };
  for (const Row& r : rows) {
    const std::string row =
        r.index < 0 ? r.name : std::string(r.name) + "(" + std::to_string(r.index) + ")";
    // Strings are read as UTF-8 for the lookup by name; the index of -1 marks a control outside
    // any array.
    QTest::newRow(row.c_str()) << QString::fromUtf8(r.name) << r.index << r.widget_class
                               << QString::fromUtf8(r.container) << r.twips << r.anchor
                               << r.caption;
  }
}

// Finds the widget by name and index, then checks class, parent, place and caption against the
// written-out row. The layout table is not consulted, so this and controlMatchesTable can fail
// independently.
void MainWindowLayoutTest::controlStandsWhereTheWindowDesignPutsIt() {
  QFETCH(QString, name);
  QFETCH(int, index);
  QFETCH(QByteArray, widget_class);
  QFETCH(QString, container);
  QFETCH(QRect, twips);
  QFETCH(Anchor, anchor);
  QFETCH(QString, caption);

  QWidget* w = widget(name.toStdString(), index);
  QVERIFY(w != nullptr);
  // Also accepts a subclass of the named class; the second argument prints the actual class on
  // failure.
  QVERIFY2(w->inherits(widget_class.constData()), w->metaObject()->className());
  QWidget* parent = container.isEmpty() ? dynamic_cast<qt::QtWindow&>(*window_).widget()
                                        : widget(container.toStdString());
  QCOMPARE(w->parentWidget(), parent);

  // 15 twips a pixel, inside a picture box as everywhere else.
  const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
  switch (anchor) {
    case Anchor::Box:
      QCOMPARE(w->geometry(), pixels);
      break;
    case Anchor::Left:
      QCOMPARE(w->pos(), pixels.topLeft());
      break;
    // The width follows the caption, so the left edge is free. For the count label the sum must be
    // 581, which is (8040 + 675) / 15.
    case Anchor::Right:
      QCOMPARE(w->y(), pixels.y());
      QCOMPARE(w->x() + w->width(), pixels.x() + pixels.width());
      break;
  }

  if (caption.isNull()) return;
  // Each widget class has its own way to give its text. The multi-line text box is not asked,
  // because its row carries no caption.
  QString shown;
  if (auto* button = qobject_cast<qt::CommandWidget*>(w))
    shown = QString::fromStdString(button->caption());
  else if (auto* box = qobject_cast<QCheckBox*>(w))
    shown = box->text();
  else if (auto* edit = qobject_cast<QLineEdit*>(w))
    shown = edit->text();
  else if (auto* label = qobject_cast<QLabel*>(w))
    shown = label->text();
  QCOMPARE(shown, caption);
}

void MainWindowLayoutTest::viewerIsAFixedDialogWithAnEmptyPictureBox() {
  // Declared ahead of the viewer, so that it outlives the window that reports to it.
  RecordingHandler viewerHandler;
  auto viewer = services_->createWindow(viewerWindowDesign(), viewerHandler);
  QWidget* surface = dynamic_cast<qt::QtWindow&>(*viewer).widget();
  // The viewer is never shown in this test: the flags, the parent and the picture box's size must
  // be right from creation on.
  QVERIFY(!(surface->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(surface->windowFlags() & Qt::WindowMinimizeButtonHint));
  QWidget* picture = widgetOf(viewer->picture("Pic_A"));
  QVERIFY(picture->inherits("rindova::qt::PictureBoxWidget"));
  QCOMPARE(picture->parentWidget(), surface);
  QCOMPARE(picture->size(), QSize(45, 49));  // 675 x 735 twips
}

void MainWindowLayoutTest::windowIsTheDesignSize() {
  QWidget* w = dynamic_cast<qt::QtWindow&>(*window_).widget();
  QCOMPARE(w->size(), QSize(606, 565));
  QCOMPARE(window_->clientSizePixels(), (Size{606, 565}));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  QCOMPARE(w->minimumSize(), w->maximumSize());
  QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(w->windowTitle(), QStringLiteral("Rindova  Designed by Brelum Ver.1.6.0"));
  QCOMPARE(window_->caption(), "Rindova  Designed by Brelum Ver.1.6.0");

  window_->moveTwips({3135, 1015});
  // The position comes back exactly as set. Had it been recomputed from the rounded pixel, 68 x 15
  // would give 1020 instead of 1015.
  QCOMPARE(window_->positionTwips(), (Point{3135, 1015}));
  const Rect outer = window_->outerRectPixels();
  QCOMPARE(outer.left, 209);
  QCOMPARE(outer.top, 68);  // 1015 twips: 67.7 pixels
  // The outer rectangle includes the window frame, whose thickness depends on the platform, so the
  // client size is just its lower bound.
  QVERIFY(outer.right - outer.left >= 606);
  QVERIFY(outer.bottom - outer.top >= 565);
}

void MainWindowLayoutTest::controlsComeInTableOrder() {
  const auto& table = mainWindowDesign().controls;
  const std::vector<Control*> all = window_->controls();
  QCOMPARE(all.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Compares addresses, so the list must hold the very objects that lookup by name returns, in
    // the order of the table.
    QCOMPARE(all[i], &control(table[i].name, table[i].index));
    QCOMPARE(window_->isCommand(*all[i]), table[i].kind == ControlKind::Command);
  }
}

void MainWindowLayoutTest::japaneseCaptionsGetAJapaneseFace() {
  int checked = 0;
  for (const ControlDesign& c : mainWindowDesign().controls) {
    if (!hasNonAscii(c.caption)) continue;
    QWidget* w = widget(c.name, c.index);
    // QFontInfo reports the font Qt really chose, while QFont gives back the one asked for. The
    // check therefore needs an IPA font to be installed where the test runs.
    const QString family = QFontInfo(w->font()).family();
    QVERIFY2(family.contains(QLatin1String("IPA")),
             qPrintable(QString::fromStdString(c.name) + QLatin1String(": ") + family));
    QCOMPARE(w->font().pixelSize(), 13);
    ++checked;
  }
  // Keeps the test from passing on an empty loop, should the captions stop being recognised as
  // Japanese.
  QVERIFY(checked >= 6);
}

// ---------------------------------------------------------------------------

void MainWindowLayoutTest::textSettersAreCoalesced() {
  auto* folder = qobject_cast<QLineEdit*>(widget("txt_Folder"));
  auto* path = qobject_cast<QPlainTextEdit*>(widget("txt_F_Name"));
  auto* count = qobject_cast<QLabel*>(widget("lbl_F_Cnt"));
  // Attached after the window was built and shown, so texts set during creation are not counted.
  QSignalSpy folderShown(folder, &QLineEdit::textChanged);
  QSignalSpy pathShown(path, &QPlainTextEdit::textChanged);

  // The loop gives Qt no chance to process events, so all thousand values fall before one frame.
  // The getters must already give the newest value while the widgets still show the old one.
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    window_->textBox("txt_Folder").setText("/folder/" + n);
    window_->textBox("txt_F_Name").setText("/path/" + n);
    window_->label("lbl_F_Cnt").setCaption("ﾌｧｲﾙ数  " + n);
    QCOMPARE(window_->textBox("txt_F_Name").text(), "/path/" + n);  // the getter at once
  }
  QCOMPARE(window_->textBox("txt_Folder").text(), "/folder/999");
  QCOMPARE(window_->label("lbl_F_Cnt").caption(), "ﾌｧｲﾙ数  999");
  QCOMPARE(folderShown.count(), 0);  // nothing shown before the frame

  // Runs the event loop until the frame has come. The two checks after it do not wait, so the same
  // frame must have updated all three controls.
  QTRY_COMPARE(folder->text(), QStringLiteral("/folder/999"));
  QCOMPARE(path->toPlainText(), QStringLiteral("/path/999"));
  QCOMPARE(count->text(), QStringLiteral("ﾌｧｲﾙ数  999"));
  // One textChanged for a thousand calls: the values in between never reached the widget.
  QCOMPARE(folderShown.count(), 1);
  QCOMPARE(pathShown.count(), 1);

  // Unchanged values mark nothing.
  window_->textBox("txt_Folder").setText("/folder/999");
  // Time enough for a frame to come if the unchanged value had asked for one.
  QTest::qWait(50);
  QCOMPARE(folderShown.count(), 1);

  // Typing by the user is seen by the getter.
  folder->setFocus();
  // The keys go to the line edit, not through the setter, so the getter must pick up what the
  // widget holds. The typed text lands after the value set earlier.
  QTest::keyClicks(folder, "/x");
  QCOMPARE(window_->textBox("txt_Folder").text(), "/folder/999/x");
}

// Follows the count label through a longer, an empty and a short caption. The Control getters must
// give the new size and place at once, while the widget may take them with the next frame.
void MainWindowLayoutTest::autoSizedLabelFitsItsCaption() {
  Label& count = window_->label("lbl_F_Cnt");
  const ControlDesign& design = *designOf("lbl_F_Cnt");
  // In twips: 8040 + 675 = 8715, or pixel 581. All three captions must end there.
  const int right = design.left + design.width;
  const QFontMetrics metrics(widget("lbl_F_Cnt")->font());
  for (const std::string caption : {"ﾌｧｲﾙ数  1,234,567", "", "7"}) {
    count.setCaption(caption);
    // An empty caption shrinks the label to no width, at its fixed right edge.
    const int width =
        caption.empty() ? 0 : metrics.horizontalAdvance(QString::fromStdString(caption));
    QCOMPARE(count.size().width, width * kTwipsPerPixel);
    QCOMPARE(count.position().x + count.size().width, right);
    QTRY_COMPARE(widget("lbl_F_Cnt")->width(), width);
    // QRect::right() is the last column inside the rectangle, one less than x + width, hence the +
    // 1.
    QCOMPARE(widget("lbl_F_Cnt")->geometry().right() + 1, right / kTwipsPerPixel);
  }
}

// Drives the bar from the program and then by its arrows and track, with a running count of Change
// events. One is due for each real change of value, and none for a new limit that leaves the value
// alone.
void MainWindowLayoutTest::scrollBarRaisesChangeOncePerChange() {
  ScrollBar& bar = window_->scrollBar("P_HScroll");
  auto* widget = qobject_cast<QScrollBar*>(this->widget("P_HScroll"));
  // Counted from the fresh window, so building the bar must not have raised a Change either.
  auto changes = [&] { return handler_.count("P_HScroll", EventKind::Change); };

  QVERIFY(bar.setMinimum(1));  // value 0 moves into the range
  QCOMPARE(bar.value(), 1);
  QCOMPARE(changes(), 1);
  QVERIFY(bar.setMaximum(12));
  QCOMPARE(changes(), 1);
  QVERIFY(bar.setValue(1));  // unchanged: no event
  QCOMPARE(changes(), 1);

  int seenInHandler = -1;
  // Reads the bar from inside the event, to show that the new value is already in place when the
  // handler is called.
  handler_.onEvent = [&](const Event& e) {
    if (e.kind == EventKind::Change) seenInHandler = bar.value();
  };
  QVERIFY(bar.setValue(5));
  QCOMPARE(changes(), 2);  // synchronously, inside the setter
  QCOMPARE(seenInHandler, 5);
  QCOMPARE(widget->value(), 5);

  // Calls the bar must turn down by returning false. With the range at 1 to 12 the values 0 and 13
  // lie just outside; -40000 and 32768 lie outside a signed 16-bit number, whose limits are -32768
  // and 32767.
  struct Refused {
    const char* what;
    std::function<bool()> call;
  };
  for (const Refused& r :
       std::vector<Refused>{{"below the range", [&] { return bar.setValue(0); }},
                            {"above the range", [&] { return bar.setValue(13); }},
                            {"minimum beyond 16 bits", [&] { return bar.setMinimum(-40000); }},
                            {"maximum beyond 16 bits", [&] { return bar.setMaximum(32768); }}}) {
    QVERIFY2(!r.call(), r.what);
    // A refused call must leave value, range and event count as they were, so the same
    // expectations hold after each entry.
    QCOMPARE(bar.value(), 5);
    QCOMPARE(bar.minimum(), 1);
    QCOMPARE(bar.maximum(), 12);
    QCOMPARE(changes(), 2);
  }

  QVERIFY(bar.setMaximum(3));  // the value follows the range: one Change
  QCOMPARE(bar.value(), 3);
  QCOMPARE(changes(), 3);
  QCOMPARE(widget->maximum(), 3);
  QCOMPARE(widget->value(), 3);

  // Runs the slider action an arrow click would start, without having to find the arrow's place in
  // the current style.
  widget->triggerAction(QAbstractSlider::SliderSingleStepSub);  // an arrow click
  QCOMPARE(bar.value(), 2);
  QCOMPARE(changes(), 4);
  // From 2, a page step cannot go below the minimum of 1, so the result is 1 whatever the size of
  // a page.
  widget->triggerAction(QAbstractSlider::SliderPageStepSub);  // a track click: one page
  QCOMPARE(bar.value(), 1);
  QCOMPARE(changes(), 5);
  // Steps, track clicks and setters are changes, not drags, so Scroll has not been raised so far.
  QCOMPARE(handler_.count("P_HScroll", EventKind::Scroll), 0);
}

void MainWindowLayoutTest::scrollBarDragRaisesScrollThenOneChange() {
  ScrollBar& bar = window_->scrollBar("P_HScroll");
  auto* widget = qobject_cast<QScrollBar*>(this->widget("P_HScroll"));
  QVERIFY(bar.setMinimum(1));
  QVERIFY(bar.setMaximum(9));
  // Setting the minimum moved the value from 0 to 1 and raised a Change; clearing the list lets
  // the drag be counted from zero.
  handler_.events.clear();

  // Pressing and letting go of the thumb is what marks a drag. Positions set in between raise
  // Scroll, and the Change is held back until the thumb is let go.
  widget->setSliderDown(true);
  for (int v : {2, 3, 4, 5}) widget->setSliderPosition(v);
  // The value follows the thumb during the drag, although no Change has been raised yet.
  QCOMPARE(bar.value(), 5);
  QCOMPARE(handler_.count("P_HScroll", EventKind::Scroll), 4);
  QCOMPARE(handler_.count("P_HScroll", EventKind::Change), 0);
  widget->setSliderDown(false);
  QCOMPARE(handler_.count("P_HScroll", EventKind::Change), 1);

  // A drag that ends where it began changes nothing.
  widget->setSliderDown(true);
  widget->setSliderPosition(6);
  widget->setSliderPosition(5);
  widget->setSliderDown(false);
  // The moves to 6 and back to 5 add two Scroll events to the four before. No Change follows,
  // because what counts is the value at release against the one at the press.
  QCOMPARE(handler_.count("P_HScroll", EventKind::Scroll), 6);
  QCOMPARE(handler_.count("P_HScroll", EventKind::Change), 1);
}

void MainWindowLayoutTest::checkBoxIsDrawnWholeOnItsBackColour_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("index");
  for (int k = 0; k < 5; ++k)
    QTest::newRow(qPrintable(QStringLiteral("PCheck(%1)").arg(k))) << "PCheck" << k;
  QTest::newRow("Chk_Size") << "Chk_Size" << -1;
}

// The type boxes are 13 pixels high, less than the style's own indicator.
void MainWindowLayoutTest::checkBoxIsDrawnWholeOnItsBackColour() {
  QFETCH(QString, name);
  QFETCH(int, index);
  const std::string control_name = name.toStdString();
  auto* box = qobject_cast<QCheckBox*>(widget(control_name, index));
  QVERIFY(box);
  // designOf() finds single controls alone, so the search is done here with the index included.
  const ControlDesign* design = nullptr;
  for (const auto& c : mainWindowDesign().controls)
    if (c.name == control_name && c.index == index) design = &c;
  // Also makes sure that the table gives a background colour, which the next line dereferences.
  QVERIFY(design && design->back_colour);
  const QColor back = qt::toQColor(*design->back_colour);
  for (CheckValue value : {CheckValue::Unticked, CheckValue::Ticked}) {
    window_->checkBox(control_name, index).setValue(value);
    // The grabbed image is in device pixels while the style answers in widget pixels, so the
    // indicator's coordinates are multiplied by the ratio before they are used in the image.
    const QImage shown = box->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // Beside the caption, the box shows the layout's colour.
    QCOMPARE(shown.pixelColor(shown.width() - 1, 0).rgb(), back.rgb());
    // The indicator lies inside the box, its four edges drawn.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // In a box 13 pixels high the indicator must take rows 0 to 12, so one row more or a shift by
    // one would cut off an edge.
    QVERIFY2(indicator.top() >= 0 && indicator.bottom() < box->height(),
             qPrintable(QStringLiteral("indicator rows %1..%2 in a box of %3")
                            .arg(indicator.top())
                            .arg(indicator.bottom())
                            .arg(box->height())));
    // Every box of the window, whatever its height (the size box is 17
    // pixels high), draws the 13 x 13 indicator, centred in its height.
    QCOMPARE(indicator.size(), QSize(13, 13));
    // Compares the free rows above and below. In a box of 17 pixels, rows 2 to 14 leave 2 and 2;
    // the allowance of 1 is for heights that do not divide evenly.
    QVERIFY2(std::abs(indicator.top() - (box->height() - 1 - indicator.bottom())) <= 1,
             qPrintable(QStringLiteral("indicator rows %1..%2 in a box of %3")
                            .arg(indicator.top())
                            .arg(indicator.bottom())
                            .arg(box->height())));
    // The half pixel aims at the middle of the centre column. With column 6 and a ratio of 2 this
    // gives device pixel 13.
    const int middle_x = static_cast<int>((indicator.center().x() + 0.5) * ratio);
    const int middle_y = static_cast<int>((indicator.center().y() + 0.5) * ratio);
    // An edge counts as drawn when it is clearly darker than the background, by more than 40 of
    // 255 steps of lightness, so no exact line colour is demanded.
    const auto edgeAt = [&](int x, int y) {
      return shown.pixelColor(x, y).lightness() < back.lightness() - 40;
    };
    QVERIFY2(edgeAt(middle_x, static_cast<int>(indicator.bottom() * ratio)), "no bottom edge");
    QVERIFY2(edgeAt(middle_x, static_cast<int>(indicator.top() * ratio)), "no top edge");
    QVERIFY2(edgeAt(static_cast<int>(indicator.left() * ratio), middle_y), "no left edge");
    QVERIFY2(edgeAt(static_cast<int>(indicator.right() * ratio), middle_y), "no right edge");
  }
}

void MainWindowLayoutTest::checkBoxValues() {
  // First the values set by the program, which reach the widget at once and raise no Click, then
  // the user's clicks, then a disabled box.
  CheckBox& size = window_->checkBox("Chk_Size");
  auto* box = qobject_cast<QCheckBox*>(widget("Chk_Size"));
  QCOMPARE(box->checkState(), Qt::Unchecked);
  size.setValue(CheckValue::Greyed);
  QCOMPARE(box->checkState(), Qt::PartiallyChecked);
  size.setValue(CheckValue::Ticked);
  QCOMPARE(box->checkState(), Qt::Checked);
  QCOMPARE(handler_.count("Chk_Size", EventKind::Click), 0);  // the program's changes

  // The user: ticked -> unticked -> ticked, greyed -> ticked; Click after each.
  struct Step {
    CheckValue before;
    CheckValue after;
  };
  using enum CheckValue;
  for (const Step& s : {Step{Ticked, Unticked}, Step{Unticked, Ticked}, Step{Greyed, Ticked}}) {
    size.setValue(s.before);
    // Taken after the value is set up, so that the difference below belongs to the mouse click
    // alone.
    const int clicks = handler_.count("Chk_Size", EventKind::Click);
    // Starts out empty, so a handler that was not called cannot pass for one that saw the right
    // value.
    std::optional<CheckValue> seenInHandler;
    handler_.onEvent = [&](const Event&) { seenInHandler = size.value(); };
    // Six pixels from the left and at half height, the click falls on the 13 x 13 indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // A click on a greyed box makes it ticked; the user's clicks lead to ticked or unticked, not
    // back to greyed.
    QCOMPARE(size.value(), s.after);
    QVERIFY(seenInHandler == s.after);
    QCOMPARE(handler_.count("Chk_Size", EventKind::Click), clicks + 1);
  }

  // A disabled box takes no click.
  size.setEnabled(false);
  QVERIFY(!box->isEnabled());
  const int clicks = handler_.count("Chk_Size", EventKind::Click);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  QCOMPARE(handler_.count("Chk_Size", EventKind::Click), clicks);
  // The last step above left the box ticked, and the click on the disabled box must not have
  // turned that.
  QCOMPARE(size.value(), CheckValue::Ticked);
}

// The hand is over what a click chooses (the type boxes, a filled cell,
// the viewer, which a click closes), the link pointer over the address;
// every other control keeps its usual pointer (the arrow, a text box's bar).
void MainWindowLayoutTest::pointerTellsWhatAClickDoes() {
  enum class Shown { Usual, Arrow, Hand, Link };
  // QVERIFY2 inside the lambda returns from the lambda and not from the test, so the loop below
  // asks whether a check has failed before going on.
  const auto check = [](QWidget* w, Shown expected, const QString& what) {
    const QCursor shown = w->cursor();
    if (expected == Shown::Usual) {
      // The program's own pointers are bitmaps, so any standard shape will do here, the arrow as
      // well as a text box's bar.
      QVERIFY2(shown.shape() != Qt::BitmapCursor, qPrintable(what + ": a pointer of its own"));
      return;
    }
    if (expected == Shown::Arrow) {
      QVERIFY2(shown.shape() == Qt::ArrowCursor, qPrintable(what + ": not the arrow"));
      return;
    }
    const QCursor wanted = expected == Shown::Hand ? qt::handPointer() : qt::linkPointer();
    const QPoint hot_spot = expected == Shown::Hand ? QPoint(12, 1) : QPoint(1, 1);
    // Both pointers of the program are bitmaps and need more than the shape to tell them apart:
    // the hot spot and the picture itself, compared as images because that compares the pixels.
    QVERIFY2(shown.shape() == Qt::BitmapCursor && shown.hotSpot() == hot_spot &&
                 shown.pixmap().toImage() == wanted.pixmap().toImage(),
             qPrintable(what + (expected == Shown::Hand ? ": not the hand" : ": not the link")));
  };
  for (const ControlDesign& c : mainWindowDesign().controls) {
    QWidget* w = widgetOf(control(c.name, c.index));
    if (!w) continue;  // a timer, a line
    const Shown expected = c.name == "PCheck"    ? Shown::Hand
                           : c.name == "lbl_URL" ? Shown::Link
                                                 : Shown::Usual;
    check(w, expected, QStringLiteral("%1(%2)").arg(QString::fromStdString(c.name)).arg(c.index));
    if (QTest::currentTestFailed()) return;
  }
  Control& cell = control("pImage", 1);
  // The cell's pointer is changed while the window runs, so the widget must follow at once in both
  // directions.
  cell.setPointer(Pointer::Hand);  // filled
  check(widgetOf(cell), Shown::Hand, "filled cell");
  cell.setPointer(Pointer::Default);  // emptied
  check(widgetOf(cell), Shown::Arrow, "emptied cell");

  RecordingHandler viewerHandler;
  auto viewer = services_->createWindow(viewerWindowDesign(), viewerHandler);
  // The viewer is not shown here, so its pointers must be set when the window is created.
  check(dynamic_cast<qt::QtWindow&>(*viewer).widget(), Shown::Hand, "viewer window");
  check(widgetOf(viewer->picture("Pic_A")), Shown::Hand, "viewer picture");
}

// Sends mouse events to single widgets and checks which control the handler is told of, with which
// index and button, and that the window's own Click is kept for its bare surface.
void MainWindowLayoutTest::userClicksReachTheHandler() {
  QTest::mouseClick(widget("lbl_URL"), Qt::LeftButton);
  QCOMPARE(handler_.count("lbl_URL", EventKind::Click), 1);
  // A button as the window uses it: initialised at load, the pointer on it.
  QWidget* start = widget("Scan_Start");
  window_->command("Scan_Start").initialize();
  QTest::mouseMove(start, start->rect().center());
  QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
  QCOMPARE(handler_.count("Scan_Start", EventKind::Click), 1);

  QWidget* cell = widget("pImage", 1);
  QTest::mouseMove(cell, QPoint(5, 5));
  // The move may arrive through the event loop, and more than one may come, so the test waits for
  // at least one.
  QTRY_VERIFY(handler_.count("pImage", EventKind::MouseMove, 1) >= 1);
  QTest::mousePress(cell, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(cell, Qt::RightButton, {}, QPoint(5, 5));
  QCOMPARE(handler_.count("pImage", EventKind::MouseDown, 1), 1);
  // The button must be carried along with the event, not assumed to be the left one.
  QCOMPARE(handler_.events.back().button, MouseButton::Right);
  QTest::mouseDClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
  QCOMPARE(handler_.count("pImage", EventKind::DblClick, 1), 1);

  // A click on a panel is not a click on the window's surface.
  QTest::mouseClick(widget("GFXFrameX1"), Qt::LeftButton, {}, QPoint(2, 2));
  // The point (2, 2) hits the frame itself, since the picture box inside it begins at pixel 8. The
  // frame's click must not be passed on as one of the window, whose name is empty.
  QCOMPARE(handler_.count("", EventKind::Click), 0);
  QWidget* surface = dynamic_cast<qt::QtWindow&>(*window_).widget();
  // The topmost frame begins at pixel (8, 8), so (3, 3) is bare window surface.
  QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(3, 3));
  QCOMPARE(handler_.count("", EventKind::Click), 1);
}

void MainWindowLayoutTest::titleBarCloseIsDeliveredAndRefused() {
  QWidget* surface = dynamic_cast<qt::QtWindow&>(*window_).widget();
  // Closing by itself just raises the event: close() reports a refusal and the window stays up.
  // Whether it goes is for the handler to decide.
  QVERIFY(!surface->close());
  QVERIFY(surface->isVisible());
  QCOMPARE(handler_.count("", EventKind::Close), 1);

  // A handler unloading the window from its Close event.
  handler_.onEvent = [&](const Event& e) {
    // Unloads the window while its widget is still handling the close, which is why the widget has
    // to live on until that call has returned.
    if (e.kind == EventKind::Close) window_->unload();
  };
  // Turns null when the widget is deleted, where a plain pointer would be left dangling.
  QPointer<QWidget> watched = surface;
  surface->close();
  // Hidden at once but not yet deleted; the deletion follows in the event loop.
  QVERIFY(watched && !watched->isVisible());
  QTRY_VERIFY(watched.isNull());  // deleted later
  // The Window object outlives its widget and must still answer, from the values it keeps itself.
  QCOMPARE(window_->caption(), "Rindova  Designed by Brelum Ver.1.6.0");
  window_->textBox("txt_F_Name").setText("after unload");  // no widget left: kept only
  QCOMPARE(window_->textBox("txt_F_Name").text(), "after unload");
}

// Imitates a long run of work that sets a text and yields at each step. The end state is what
// counts: a timer due at once has fired, and both controls show the last value set.
void MainWindowLayoutTest::yieldProcessesEventsInATightLoop() {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // Set once, before the loop, so the label's text must survive the many updates of the other
  // control.
  window_->label("lbl_F_Cnt").setCaption("yielded");
  for (int i = 0; i < 100000; ++i) {
    window_->textBox("txt_F_Name").setText(std::to_string(i));
    services_->yield();
  }
  // The slice may have ended the loop before the last frame, and a box of
  // lines is redrawn at most every other frame.
  QTest::qWait(50);
  services_->yield();
  QVERIFY(ran);
  QCOMPARE(qobject_cast<QLabel*>(widget("lbl_F_Cnt"))->text(), QStringLiteral("yielded"));
  QCOMPARE(qobject_cast<QPlainTextEdit*>(widget("txt_F_Name"))->toPlainText(),
           QStringLiteral("99999"));
}

// The walk sets the path box for every file and the count label before
// every run of the event loop: each shows a new text at most every other
// frame (30 ms), and the last one in the end.
void MainWindowLayoutTest::pacedControlsAreRedrawnAtMostEveryOtherFrame_data() {
  // One flag picks the control; both rows are held to the same limit.
  QTest::addColumn<bool>("label");
  QTest::newRow("the path box") << false;
  QTest::newRow("the count label") << true;
}

// Sets a new text as fast as yield allows for 300 ms, looks after each step whether the widget's
// own text has changed, and counts those changes.
void MainWindowLayoutTest::pacedControlsAreRedrawnAtMostEveryOtherFrame() {
  QFETCH(bool, label);
  QWidget* shown = widget(label ? "lbl_F_Cnt" : "txt_F_Name");
  // Read from the widget, because the control's getter gives the new value before it is shown.
  const auto text = [&] {
    return label ? qobject_cast<QLabel*>(shown)->text()
                 : qobject_cast<QPlainTextEdit*>(shown)->toPlainText();
  };
  QString last = text();
  int redraws = 0;
  const auto look = [&] {
    if (text() == last) return;
    last = text();
    ++redraws;
  };
  QElapsedTimer elapsed;
  elapsed.start();
  int set = 0;
  while (elapsed.elapsed() < 300) {
    // Each value is a new number, so a redraw always shows as a changed text and none is missed
    // for being equal.
    const std::string value = std::to_string(++set);
    if (label)
      window_->label("lbl_F_Cnt").setCaption(value);
    else
      window_->textBox("txt_F_Name").setText(value);
    services_->yield();
    look();
  }
  const qint64 ms = elapsed.elapsed();
  // Longer than the 30 ms between redraws, so that a value still held back at the end of the loop
  // gets shown.
  QTest::qWait(50);
  look();
  // After 300 ms at most 300 / 30 + 2 = 12 redraws are allowed; the 2 leaves room for the first
  // one and for the last, which comes after the time was taken.
  QVERIFY2(redraws <= ms / 30 + 2,
           qPrintable(QStringLiteral("%1 redraws in %2 ms").arg(redraws).arg(ms)));
  // The lower limit: a control that showed its text just once, at the very end, would pass the
  // check above but not this one.
  QVERIFY(redraws >= 2);
  QCOMPARE(text(), QString::number(set));
}

void MainWindowLayoutTest::createElementCopiesElementOneHidden() {
  PictureHolder& first = window_->picture("pImage", 1);
  // Changed from the design before the copy is made, so the copy shows whether it takes element 1
  // as it now is or as the table has it.
  first.setPointer(Pointer::Hand);
  const std::size_t before = window_->controls().size();

  QVERIFY(window_->createElement("pImage", 2));
  // A refusal returns false and adds nothing: the one new control counted below comes from the
  // first call.
  QVERIFY(!window_->createElement("pImage", 2));    // exists
  QVERIFY(!window_->createElement("pImage", 1));    // exists
  QVERIFY(!window_->createElement("Cmd_Stop", 2));  // no element 1
  QCOMPARE(window_->controls().size(), before + 1);
  // New elements go to the end of the list, after the controls of the table.
  QCOMPARE(window_->controls().back(), &control("pImage", 2));

  Control& copy = control("pImage", 2);
  QWidget* w = widgetOf(copy);
  QVERIFY(qobject_cast<qt::ImageCellWidget*>(w));
  QCOMPARE(w->parentWidget(), widget("Pic_BK"));
  // The copy lies exactly on top of element 1 until it is moved, which is one reason for it to
  // start hidden.
  QCOMPARE(w->geometry(), widget("pImage", 1)->geometry());
  QCOMPARE(copy.position(), first.position());
  QCOMPARE(copy.size(), first.size());
  QCOMPARE(copy.pointer(), Pointer::Hand);
  QVERIFY(!copy.visible());
  // Asks whether the widget would show within its window, so the answer depends on its own hidden
  // state and not on whether the window is up.
  QVERIFY(!w->isVisibleTo(w->window()));

  // Inside the picture box positions are pixels, so (48, 8) reaches the widget unchanged, and the
  // size of 32 x 32 is the one copied from element 1.
  copy.move({48, 8});
  copy.setVisible(true);
  QCOMPARE(w->geometry(), QRect(48, 8, 32, 32));
  QVERIFY(w->isVisible());
  QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(4, 4));
  // The copy reports its own index, not that of the element it was made from.
  QCOMPARE(handler_.count("pImage", EventKind::DblClick, 2), 1);
  QCOMPARE(handler_.count("pImage", EventKind::DblClick, 1), 0);
}

void MainWindowLayoutTest::timerTicksWhileEnabled() {
  Timer& timer = window_->timer("Timer1");
  // The timer is off in the design, so nothing may tick while the event loop runs here.
  QTest::qWait(250);
  QCOMPARE(handler_.count("Timer1", EventKind::Timer), 0);  // disabled at design

  handler_.onEvent = [&](const Event& e) {
    // Switching the timer off from within its own event must hold, although the tick is still
    // being delivered.
    if (e.kind == EventKind::Timer) timer.setEnabled(false);  // one tick, as the window does
  };
  timer.setEnabled(true);
  QTRY_COMPARE(handler_.count("Timer1", EventKind::Timer), 1);
  // Gives a second tick room to arrive, had the timer gone on.
  QTest::qWait(250);
  QCOMPARE(handler_.count("Timer1", EventKind::Timer), 1);
}

// Takes the box through a failed load while empty, a good load, and a failed load while it holds a
// picture. A failure must leave it as it was each time.
void MainWindowLayoutTest::viewerPictureBoxSizesItselfToItsPicture() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QImage made(64, 40, QImage::Format_RGB32);
  made.fill(Qt::red);
  const QString good = dir.filePath("picture.bmp");
  QVERIFY(made.save(good, "BMP"));
  const QString bad = dir.filePath("broken.bmp");
  {
    // The inner block closes the file and so writes its contents out before the box tries to load
    // it.
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }

  RecordingHandler viewerHandler;
  auto viewer = services_->createWindow(viewerWindowDesign(), viewerHandler);
  PictureHolder& picture = viewer->picture("Pic_A");
  // The constant is in pixels and Control::size() in twips: 45 x 49 becomes 675 x 735.
  const Size design{kViewerEmptyPicture.width * kTwipsPerPixel,
                    kViewerEmptyPicture.height * kTwipsPerPixel};

  QVERIFY(!picture.loadPicture(bad.toStdString()));
  QVERIFY(!picture.hasPicture());
  QCOMPARE(picture.size(), design);
  QCOMPARE(widgetOf(picture)->size(), QSize(45, 49));

  QVERIFY(picture.loadPicture(good.toStdString()));
  // The picture's own size is in pixels, the control's size below in twips: 64 x 40 becomes 960 x
  // 600.
  QCOMPARE(picture.pictureSize(), (std::optional<Size>{Size{64, 40}}));
  QCOMPARE(picture.size(), (Size{64 * kTwipsPerPixel, 40 * kTwipsPerPixel}));
  QCOMPARE(widgetOf(picture)->size(), QSize(64, 40));

  QVERIFY(!picture.loadPicture(bad.toStdString()));  // keeps what it had
  QCOMPARE(picture.pictureSize(), (std::optional<Size>{Size{64, 40}}));

  // A press of any button on the picture is a MouseDown.
  viewer->show();
  // The middle button is pressed because it has no usual meaning here; its MouseDown must come
  // through with the button named.
  QTest::mousePress(widgetOf(picture), Qt::MiddleButton, {}, QPoint(3, 3));
  QCOMPARE(viewerHandler.count("Pic_A", EventKind::MouseDown), 1);
  QCOMPARE(viewerHandler.events.back().button, MouseButton::Middle);
}

void MainWindowLayoutTest::showModalReturnsOnUnload() {
  RecordingHandler viewerHandler;
  auto viewer = services_->createWindow(viewerWindowDesign(), viewerHandler);
  // Unloading from the surface's Click is what ends the modal call below.
  viewerHandler.onEvent = [&](const Event& e) {
    if (e.control.empty() && e.kind == EventKind::Click) viewer->unload();
  };
  QWidget* surface = dynamic_cast<qt::QtWindow&>(*viewer).widget();
  // Has to be set up beforehand, because showModal() blocks. The click comes from the event loop
  // running inside it, 50 ms later, and at (600, 400), to hit the surface and not the small
  // picture box.
  QTimer::singleShot(50, [&] { QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(600, 400)); });
  viewer->showModal();  // returns once the click has unloaded it
  QCOMPARE(viewerHandler.count("", EventKind::Click), 1);
  QVERIFY(dynamic_cast<qt::QtWindow&>(*viewer).unloaded());
  // Must return by itself: no second click is scheduled, so a window shown again here would leave
  // the test waiting.
  viewer->showModal();  // an unloaded window is not shown again
}

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"

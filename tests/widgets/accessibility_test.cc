// What a screen reader sees of the windows, through Qt's QAccessible
// interfaces: roles and names of the skinned buttons, panels, cells, the
// count label and the viewer; the buttons' press action.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "browse/image_viewer_layout.h"
#include "search/main_window_layout.h"
#include "window_backend/qt_control.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

namespace {

// Counts clicks on Scan_Start alone; other events are ignored, so a test can tell whether an
// accessibility action reached the window's handler.
class CountingHandler : public EventHandler {
 public:
  void handleEvent(const Event& e) override {
    if (e.kind == EventKind::Click && e.control == "Scan_Start") ++scan_clicks;
  }
  int scan_clicks = 0;
};

// The reference cast throws std::bad_cast if the control does not come from the Qt backend.
QWidget* widgetOf(Control& control) { return dynamic_cast<qt::QtControl&>(control).widget(); }

// Qt keeps the interface in its own cache, so callers must not delete it. It can be null, which is
// why some tests check it first.
QAccessibleInterface* accessibleOf(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget);
}

}  // namespace

// All slots share the one main window, and Qt Test runs them in the order of declaration. A change
// such as a new caption therefore stays for later slots unless the test undoes it.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    services_ = std::make_unique<qt::QtWindowServices>();
    main_ = services_->createWindow(mainWindowDesign(), handler_);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dynamic_cast<qt::QtWindow&>(*main_).widget()));
  }
  // Destroys the window while the services and the handler it was created with still exist.
  void cleanupTestCase() { main_.reset(); }

  // Qt Test calls this slot first and then runs the test of the same name once for each row; the
  // column names must match those in QFETCH.
  void skinnedButtonsArePushButtonsNamedByTheirCaptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("Scan_Start") << "Scan_Start"
                                << "ｽｷｬﾝ開始";
    QTest::newRow("Cmd_Stop") << "Cmd_Stop"
                              << "ｽﾄｯﾌﾟ";
    QTest::newRow("Cmd_End") << "Cmd_End"
                             << "終了";
  }
  void skinnedButtonsArePushButtonsNamedByTheirCaptions() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QAccessibleInterface* button = accessibleOf(widgetOf(main_->control(control.toStdString())));
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
    // A failed QVERIFY returns from the slot, so the next check never goes through a null pointer.
    QVERIFY(button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
  }

  void textBoxesAreNamedByTheirLabels_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("txt_Folder") << "txt_Folder"
                                << "検索ﾌｫﾙﾀﾞ";
    // The two size boxes share the start of their names, and only Min or Max at the end tells them
    // apart.
    QTest::newRow("T_From") << "T_From"
                            << "ﾌｧｲﾙｻｲｽﾞ(KB) Min";
    QTest::newRow("T_To") << "T_To"
                          << "ﾌｧｲﾙｻｲｽﾞ(KB) Max";
  }
  void textBoxesAreNamedByTheirLabels() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QAccessibleInterface* box = accessibleOf(widgetOf(main_->control(control.toStdString())));
    QVERIFY(box);
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), name);
  }

  void pressActionClicksAnEnabledButtonOnly() {
    Command& start = main_->command("Scan_Start");
    QAccessibleInterface* button = accessibleOf(widgetOf(start));
    // Compared with a count taken here, not with zero, so earlier clicks do not matter. The event
    // loop is not run in between: the click has to arrive before doAction returns.
    const int before = handler_.scan_clicks;
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(handler_.scan_clicks, before + 1);
    start.setEnabled(false);
    QVERIFY(button->state().disabled);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(handler_.scan_clicks, before + 1);
    // Enabled again because later slots use the same window.
    start.setEnabled(true);
    QVERIFY(!button->state().disabled);
  }

  void aCaptionChangeRenamesTheButton() {
    Command& page = main_->command("Cmd_Page");
    page.setCaption("2/5ﾍﾟｰｼﾞ");
    // The name is read only after the flush, as in the count label test below.
    dynamic_cast<qt::QtWindow&>(*main_).flush();
    QCOMPARE(accessibleOf(widgetOf(page))->text(QAccessible::Name), QString("2/5ﾍﾟｰｼﾞ"));
  }

  void panelsAreNamedGroups() {
    QAccessibleInterface* criteria = accessibleOf(widgetOf(main_->control("GFXFrameX2")));
    QCOMPARE(criteria->role(), QAccessible::Grouping);
    QCOMPARE(criteria->text(QAccessible::Name), QString("検索条件"));
    QCOMPARE(accessibleOf(widgetOf(main_->control("GFXFrameX1")))->text(QAccessible::Name),
             QString("検索結果"));
    // The thumbnail area holds a name like the panels but is expected as a graphic, not as a
    // grouping.
    QAccessibleInterface* grid = accessibleOf(widgetOf(main_->control("Pic_BK")));
    QCOMPARE(grid->role(), QAccessible::Graphic);
    QCOMPARE(grid->text(QAccessible::Name), QString("サムネイル"));
  }

  void cellsAreGraphicsNamedByTheirPaths() {
    QTemporaryDir dir;
    QImage made(8, 8, QImage::Format_RGB32);
    made.fill(Qt::blue);
    const QString file = dir.filePath("blue.bmp");
    QVERIFY(made.save(file, "BMP"));
    PictureHolder& cell = main_->picture("pImage", 1);
    // Fetched once, before a picture is loaded. The same interface must then give the path after
    // loading and an empty name after clearing, so a name fixed at creation would fail here.
    QAccessibleInterface* shown = accessibleOf(widgetOf(cell));
    QCOMPARE(shown->role(), QAccessible::Graphic);
    cell.loadPicture(file.toStdString());
    QCOMPARE(shown->text(QAccessible::Name), file);
    cell.clearPicture();
    QCOMPARE(shown->text(QAccessible::Name), QString());
  }

  void theCountLabelReadsItsText() {
    Label& count = main_->label("lbl_F_Cnt");
    count.setCaption("1234");
    dynamic_cast<qt::QtWindow&>(*main_).flush();
    QAccessibleInterface* label = accessibleOf(widgetOf(count));
    QCOMPARE(label->role(), QAccessible::StaticText);
    QCOMPARE(label->text(QAccessible::Name), QString("1234"));
  }

  void theViewerIsNamedByItsTitleAndItsPictureByThePath() {
    QTemporaryDir dir;
    QImage made(20, 10, QImage::Format_RGB32);
    made.fill(Qt::red);
    const QString file = dir.filePath("red.bmp");
    QVERIFY(made.save(file, "BMP"));
    // Declared before the viewer, so it is destroyed after it. Being separate from handler_, it
    // keeps the viewer's events out of the shared click count.
    CountingHandler none;
    auto viewer = services_->createWindow(viewerWindowDesign(), none);
    viewer->setCaption("20*10 " + file.toStdString());
    PictureHolder& picture = viewer->picture("Pic_A");
    picture.loadPicture(file.toStdString());
    QWidget* surface = dynamic_cast<qt::QtWindow&>(*viewer).widget();
    QAccessibleInterface* window = accessibleOf(surface);
    // Either role is accepted for a top-level window.
    QVERIFY(window->role() == QAccessible::Window || window->role() == QAccessible::Dialog);
    // The window's name is the full caption with the size in front, while the picture's name below
    // is the path alone.
    QCOMPARE(window->text(QAccessible::Name), "20*10 " + file);
    QAccessibleInterface* shown = accessibleOf(widgetOf(picture));
    QCOMPARE(shown->role(), QAccessible::Graphic);
    QCOMPARE(shown->text(QAccessible::Name), file);
  }

 private:
  // Members are destroyed in reverse order, so even without cleanupTestCase the window would go
  // before its handler and services.
  std::unique_ptr<qt::QtWindowServices> services_;
  CountingHandler handler_;
  std::unique_ptr<Window> main_;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"

// Qt's own dialogs as the program shows them: the message box with one OK
// button and no icon, the folder dialog in Japanese with its accept button
// named as its title names it.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "search/main_window_layout.h"
#include "shell/folder_pickers.h"
#include "window_backend/qt_translation.h"
#include "window_backend/qt_window.h"
#include "window_backend/qt_window_services.h"

using namespace rindova;

namespace {

class NoEvents : public EventHandler {
 public:
  void handleEvent(const Event&) override {}
};

// Runs `look` on the modal dialog once it is up, then lets `close` end it.
void whenModal(std::function<void(QWidget*)> look) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, look = std::move(look)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    timer->stop();
    timer->deleteLater();
    look(modal);
  });
  timer->start();
}

// The dialog and each of its labels and buttons show their text in the
// windows' proportional Japanese face, not fontconfig's fixed-pitch default.
void textFaceIsTheWindows(QWidget* dialog) {
  QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
  widgets.prepend(dialog);
  for (QWidget* w : widgets) {
    const QFontInfo face(w->font());
    QVERIFY2(
        face.family() == QStringLiteral("IPAPGothic") && !face.fixedPitch(),
        qPrintable(QStringLiteral("%1 in %2").arg(w->metaObject()->className(), face.family())));
  }
}

QStringList buttonTexts(QWidget* dialog) {
  QStringList texts;
  for (auto* box : dialog->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons()) texts << b->text().remove(QLatin1Char('&'));
  return texts;
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(qt::installQtTranslation(*QCoreApplication::instance()),
             "Qt's Japanese translation (qtbase_ja.qm) is missing");
    services_ = std::make_unique<qt::QtWindowServices>();
    window_ = services_->createWindow(mainWindowDesign(), handler_);
    window_->show();
  }
  void cleanupTestCase() {
    window_.reset();
    services_.reset();
  }

  void messageBoxHasOneOkButtonAndNoIcon() {
    bool seen = false;
    whenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      seen = true;
      QCOMPARE(box->windowTitle(), QStringLiteral("Rindova"));
      QVERIFY(box->icon() == QMessageBox::NoIcon);
      const QList<QAbstractButton*> buttons = box->buttons();
      QCOMPARE(buttons.size(), 1);
      QVERIFY(buttons.front()->icon().isNull());
      textFaceIsTheWindows(box);
      buttons.front()->click();
    });
    services_->messageBox("該当画像ﾌｧｲﾙが見つかりません！！");
    QVERIFY(seen);
  }

  void folderDialogSpeaksJapaneseAndItsAcceptButtonSaysOk() {
    bool seen = false;
    whenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      seen = true;
      QCOMPARE(dialog->windowTitle(), QString::fromUtf8(kFolderDialogTitle));
      const QStringList texts = buttonTexts(dialog);
      QVERIFY2(texts.contains(QStringLiteral("ＯＫ")), qPrintable(texts.join(", ")));
      QVERIFY2(texts.contains(QStringLiteral("キャンセル")), qPrintable(texts.join(", ")));
      textFaceIsTheWindows(dialog);
      dialog->reject();
    });
    QCOMPARE(services_->chooseFolder(*window_, kFolderDialogTitle), std::string());
    QVERIFY(seen);
  }

 private:
  std::unique_ptr<qt::QtWindowServices> services_;
  NoEvents handler_;
  std::unique_ptr<Window> window_;
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"

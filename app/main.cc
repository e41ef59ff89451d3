// Rindova: finds image files in a folder tree and shows them as thumbnails.
// Wires the real platform (POSIX files, Qt windows) to the main window.

#include <QApplication>
#include <QIcon>

#include "core/main_state.h"
#include "platform/posix/application_folder.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "window_backend/qt_translation.h"
#include "window_backend/qt_window_services.h"
#include "window_backend/resources_init.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Rindova");
  QApplication::setQuitOnLastWindowClosed(false);  // the main window ends the program itself
  rindova::qt::initResources();
  rindova::qt::installQtTranslation(app);
  QApplication::setWindowIcon(QIcon(":/rindova/rindova.svg"));

  rindova::PosixFileServices files(
      rindova::chooseApplicationFolder(rindova::PosixFileServices::executableFolder()));
  rindova::qt::QtWindowServices ui;
  rindova::SharedValues shared;
  rindova::MainWindow main_window(files, ui, shared);
  main_window.start();
  return QApplication::exec();
}

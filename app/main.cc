// Rindova: finds image files in a folder tree and shows them as thumbnails.
// Wires the real platform (POSIX files, Qt windows) to the main window.

#include <QApplication>
#include <QIcon>

#include "app/command_line.h"
#include "core/main_state.h"
#include "platform/posix/application_folder.h"
#include "platform/posix/pictures_folder.h"
#include "platform/posix/posix_file_services.h"
#include "platform/posix/temporary_files.h"
#include "search/main_window.h"
#include "window_backend/qt_translation.h"
#include "window_backend/qt_window_services.h"
#include "window_backend/resources_init.h"

int main(int argc, char** argv) {
  // Before anything else: --help needs no display, and a command line that
  // is refused leaves nothing written.
  const rindova::CommandLine command = rindova::readCommandLine(argc, argv);
  if (const auto status = rindova::answerCommandLine(command)) return *status;

  QApplication app(argc, argv);
  QApplication::setApplicationName("Rindova");
  QApplication::setQuitOnLastWindowClosed(false);  // the main window ends the program itself
  rindova::qt::initResources();
  rindova::qt::installQtTranslation(app);
  QApplication::setWindowIcon(QIcon(":/rindova/rindova.svg"));

  const std::string executable_folder = rindova::PosixFileServices::executableFolder();
  rindova::PosixFileServices files(rindova::chooseApplicationFolder(executable_folder));
  // What a killed copy of the program left behind.
  rindova::removeStaleTemporaries(files.applicationFolder());
  files.setDefaultCopyFolder(
      rindova::chooseDefaultCopyFolder(files.applicationFolder(), executable_folder));
  rindova::qt::QtWindowServices ui;
  rindova::SharedValues shared;
  rindova::MainWindow main_window(files, ui, shared);
  main_window.start();
  // The folder named on the command line, as if typed into the box.
  if (!command.folder.empty()) main_window.window().textBox("txt_Folder").setText(command.folder);
  return QApplication::exec();
}

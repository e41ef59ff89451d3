#pragma once

// The main window on the real Qt backend, in an application folder of its
// own, started as the program starts it; its cells decoded by `prefetcher`
// (by default as the program decodes them, for the screen's pixel ratio).

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <memory>
#include <utility>

#include "pictures/cell_prefetcher.h"
#include "pictures/picture_loader.h"
#include "platform/posix/posix_file_services.h"
#include "search/main_window.h"
#include "window_backend/qt_window_services.h"

namespace rindova::test {

struct StartedWindow {
  PosixFileServices files;
  qt::QtWindowServices ui;
  SharedValues shared;
  MainWindow main;

  explicit StartedWindow(const QString& app,
                         std::unique_ptr<qt::CellPrefetcher> prefetcher = nullptr)
      : files(app.toStdString()),
        ui(prefetcher ? std::move(prefetcher)
                      : std::make_unique<qt::CellPrefetcher>(
                            qt::cellSideFor(QGuiApplication::primaryScreen()->devicePixelRatio()))),
        main(files, ui, shared) {
    main.start();
  }
  // The start-up reload, which shows page 1 of the result list.
  void reload() { main.handleEvent({"Timer1", -1, EventKind::Timer}); }
  void click(const char* control) { main.handleEvent({control, -1, EventKind::Click}); }
  PictureHolder& cell(int n) { return main.window().picture("pImage", n); }
};

}  // namespace rindova::test

#include "bench/page/viewer_timing.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "bench/common/wall_clock.h"
#include "browse/image_viewer.h"
#include "pictures/picture_loader.h"

namespace rindova::bench {

ViewerTiming timeViewerDecode(const std::string& path) {
  ViewerTiming timing;
  const Stopwatch watch;
  const QImage image = qt::decodePicture(path, qt::PictureUse::Viewer);
  const QPixmap pixmap = QPixmap::fromImage(image);
  timing.seconds = watch.seconds();
  timing.width = pixmap.width();
  timing.height = pixmap.height();
  return timing;
}

ViewerTiming timeViewerWindow(WindowServices& ui, SharedValues& shared, const std::string& path) {
  ViewerTiming timing;
  shared.ViewPath = path;
  ImageViewer viewer(ui, shared);
  const Stopwatch watch;
  // Runs at the first turn of the viewer's modal loop, after its Load (the
  // loop of the Load's own wait for its decode turns first: it retries).
  std::function<void()> shown_once = [&] {
    QWidget* shown = QApplication::activeModalWidget();
    if (!shown) {
      QTimer::singleShot(1, shown_once);
      return;
    }
    shown->repaint();
    timing.seconds = watch.seconds();
    // The title begins with the picture's size: "<width>*<height> <path>".
    const QString size = shown->windowTitle().section(' ', 0, 0);
    timing.width = size.section('*', 0, 0).toInt();
    timing.height = size.section('*', 1, 1).toInt();
    viewer.handleEvent(Event{"", -1, EventKind::Click});
  };
  QTimer::singleShot(0, shown_once);
  viewer.run();
  return timing;
}

}  // namespace rindova::bench

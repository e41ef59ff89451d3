#pragma once

// The framed panel on screen: a container whose background is the frame its
// properties describe (controls/framed_panel.h), drawn by DrawFrame on a
// persistent image at every repaint the panel asks for.  Children are placed
// in it by the window builder and stand above the drawing.

#include <QColor>
#include <QWidget>

#include "controls/framed_panel.h"
#include "platform/window_services.h"
#include "window_backend/qimage_surface.h"

namespace rindova::qt {

class FramePanelWidget : public QWidget, private FramedPanelHost {
  Q_OBJECT

 public:
  // `stored` are the panel's design-time properties; `ambientBackground`
  // is the back colour of the form that holds it.
  FramePanelWidget(QWidget* parent, const rindova::StoredProperties& stored,
                   QColor ambientBackground);
  ~FramePanelWidget() override;

  // The host's back colour changed: the panel repaints.
  void setAmbientBackground(QColor colour);

  FramedPanel& panel() { return panel_; }
  // The colour inside the frame, which the panel's children stand on.
  Colour fillColour() const { return panel_.fillColour(); }
  const QImage& frameImage() const { return surface_.image(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // FramedPanelHost.
  Colour ambientBackground() const override { return ambient_; }
  Size sizeTwips() const override;
  double twipsPerPixel() const override;
  RasterSurface& surface() override;
  // The panel's size in screen pixels, which the frame is drawn in.
  Size screenSize() const;
  void painted() override { update(); }
  void propertyChanged(std::string_view) override {}

  Colour ambient_;
  QImageSurface surface_;
  FramedPanel panel_;
};

}  // namespace rindova::qt

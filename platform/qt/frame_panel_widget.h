#pragma once

// The framed panel on screen: a container whose background is the frame the
// panel's properties describe.  Children are placed in it by the window
// builder.

#include <QColor>
#include <QWidget>

#include "platform/window_services.h"

namespace rindova::qt {

class FramePanelWidget : public QWidget {
  Q_OBJECT

 public:
  // `stored` are the design-time properties of the panel; `ambientBackground`
  // is the back colour of the form that holds it.
  FramePanelWidget(QWidget* parent, const rindova::StoredProperties& stored,
                   QColor ambientBackground);
  ~FramePanelWidget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
};

}  // namespace rindova::qt

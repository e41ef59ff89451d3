#include "platform/qt/frame_panel_widget.h"

#include <QPainter>

namespace rindova::qt {

FramePanelWidget::FramePanelWidget(QWidget* parent, const rindova::StoredProperties&,
                                   QColor ambientBackground)
    : QWidget(parent), background_(ambientBackground) {}

FramePanelWidget::~FramePanelWidget() = default;

void FramePanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  painter.setPen(Qt::darkGray);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace rindova::qt

/*
 * Watches the whole application for the activation of another window while the dialog is visible,
 * and answers it from the event loop by raising and activating the dialog.
 */
#include "window_backend/modal_focus.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace rindova::qt {

ModalFocus::ModalFocus(QWidget& dialog) : dialog_(&dialog) { qApp->installEventFilter(this); }

ModalFocus::~ModalFocus() { qApp->removeEventFilter(this); }

bool ModalFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate && dialog_ && dialog_->isVisible()) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window != nullptr && window->isWindow() && window != dialog_ &&
        !dialog_->isAncestorOf(window)) {
      // After the window manager has finished giving that window the focus.
      QTimer::singleShot(0, dialog_, [dialog = dialog_] {
        // The dialog may have been hidden or destroyed between the activation and this call.
        if (!dialog || !dialog->isVisible()) return;
        dialog->raise();
        dialog->activateWindow();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace rindova::qt

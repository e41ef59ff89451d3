#pragma once

// Keeps the keyboard with a modal dialog.  A click on a window the dialog
// blocks makes some window managers (openbox) give that window the input
// focus; Qt then drops the keys the window receives, and Return no longer
// closes the dialog.  While a ModalFocus lives, a blocked window that is
// activated hands the activation back to the dialog.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace rindova::qt {

class ModalFocus : public QObject {
 public:
  explicit ModalFocus(QWidget& dialog);
  ~ModalFocus() override;
  ModalFocus(const ModalFocus&) = delete;
  ModalFocus& operator=(const ModalFocus&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> dialog_;
};

}  // namespace rindova::qt

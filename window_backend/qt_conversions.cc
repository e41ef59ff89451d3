/*
 * Maps the contract's pointers to Qt cursors, and Qt key events to the few keys a window acts on.
 */
#include "window_backend/qt_conversions.h"

#include "window_backend/pointers.h"

namespace rindova::qt {

QCursor cursorFor(Pointer pointer) {
  switch (pointer) {
    case Pointer::Hand:
      return handPointer();
    case Pointer::Link:
      return linkPointer();
    case Pointer::Busy:
      return QCursor(Qt::WaitCursor);
    case Pointer::Default:
      break;
  }
  return QCursor(Qt::ArrowCursor);
}

Key toKey(const QKeyEvent& event) {
  // Keypad keys carry this modifier; without removing it they would still pass, but it says
  // nothing about which key is meant.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return Key::None;
  const bool shift = (mods & Qt::ShiftModifier) != 0;
  switch (event.key()) {
    // The context-menu keys are tested before Shift is refused: Shift+F10 gives ContextMenu, plain
    // F10 gives None.
    case Qt::Key_F10:
      return shift ? Key::ContextMenu : Key::None;
    case Qt::Key_Menu:
      return Key::ContextMenu;
    default:
      break;
  }
  // From here on Shift rules a key out, so Shift+Enter gives None.
  if (shift) return Key::None;
  switch (event.key()) {
    case Qt::Key_Escape:
      return Key::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Enter;
    case Qt::Key_Space:
      return Key::Space;
    case Qt::Key_Left:
      return Key::Left;
    case Qt::Key_Right:
      return Key::Right;
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Down:
      return Key::Down;
    case Qt::Key_PageUp:
      return Key::PageUp;
    case Qt::Key_PageDown:
      return Key::PageDown;
    case Qt::Key_F:
      return Key::F;
    default:
      return Key::None;
  }
}

}  // namespace rindova::qt

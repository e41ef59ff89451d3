#pragma once

// Conversions between the contract's plain types and Qt's: layout units,
// colours, text and pointers.

#include <QColor>
#include <QCursor>
#include <QKeyEvent>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "platform/window_services.h"

namespace rindova::qt {

// Layout twips to pixels at the design's 15 twips a pixel, rounded to the
// nearest pixel (halves away from zero).
constexpr int twipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// 0x00BBGGRR.
inline QColor toQColor(Colour colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// The program's strings are UTF-8; bytes that are not valid UTF-8 are shown
// replaced, never passed back.
inline QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string toStdString(const QString& text) { return text.toStdString(); }

inline Rect toRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

inline MouseButton toMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    default:
      return MouseButton::None;
  }
}

// The key a window acts on; Key::None for any other key or with Ctrl or Alt
// held.  Shift+F10 is the context-menu key, as in every desktop.
Key toKey(const QKeyEvent& event);

// The cursor of a pointer (Default: the arrow; controls given Default keep
// their widget's own cursor instead).
QCursor cursorFor(Pointer pointer);

}  // namespace rindova::qt

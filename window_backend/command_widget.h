#pragma once

// The skinned push button on screen.  The widget is thin: it forwards mouse,
// focus, resize and polling-timer events to the button's logic
// (controls/skinned_button.h), draws the face the logic chose with DrawFace
// on a persistent image, and shows that image with the caption on top.
//
// The widget itself is never disabled: a button whose Enabled flag is false
// still receives focus and mouse input and ignores them.  The Click handler
// connected to clicked() runs inside the mouse-release handling (or that of
// the space bar's release, or of Enter); a handler that destroys the button
// must do so with deleteLater().

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <string>
#include <string_view>

#include "controls/button_face.h"
#include "controls/skinned_button.h"
#include "platform/window_services.h"
#include "window_backend/qimage_surface.h"

namespace rindova::qt {

class CommandWidget : public QWidget, private SkinnedButtonHost {
  Q_OBJECT

 public:
  // `stored` are the button's design-time properties (read as the button
  // loads; absent ones take their defaults); `ambientFont` is the font of the
  // form that holds it, the caption's font unless a font is stored.
  CommandWidget(QWidget* parent, const rindova::StoredProperties& stored, const QFont& ambientFont);
  ~CommandWidget() override;

  std::string caption() const;
  // The face is not repainted; the caption is.
  void setCaption(std::string_view caption);

  // The Enabled getter: the first read enables a button created without
  // stored properties, and every read repaints the face.
  bool readEnabled();
  void setEnabledFlag(bool enabled);

  // ButtonState::Normal and hover polling every 100 ms from now on.
  void initialize();

  // The logic, for the properties the windows do not use.
  SkinnedButton& button() { return button_; }
  // The current properties as the store would keep them.
  rindova::StoredProperties storedProperties();
  // The persistent face last drawn.
  const QImage& faceImage() const { return surface_.image(); }
  // What is under the pointer now, as the hover check sees it.
  PointerOver pointerOver() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // The colour of what the button stands on: its window, or the fill of the
  // panel that holds it.
  QRgb sittingOn() const;

  // SkinnedButtonHost.
  void paintFace(ButtonFace face, bool gradient_flipped) override;
  void appearanceChanged() override;
  void propertyChanged(std::string_view name) override;
  void click() override;

  void hoverTick();
  Size sizeTwips() const;
  QFont captionFont() const;

  QFont ambient_font_;
  FontDescription ambient_description_;
  SkinnedButton button_;
  QImageSurface surface_;
  QTimer poll_;
  // What the surface holds, so that a paint of the same face is skipped.
  struct PaintedFace {
    ButtonFace face = ButtonFace::Normal;
    bool flipped = false;
    QSize size;
  };
  bool face_drawn_ = false;
  PaintedFace painted_;
  CaptionPlacement caption_place_;
};

// The stored text of a Qt font and back (charset: the windows' Japanese set).
FontDescription fontDescriptionOf(const QFont& font);
QFont qFontOf(const FontDescription& design);

}  // namespace rindova::qt

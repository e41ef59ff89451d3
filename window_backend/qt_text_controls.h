#pragma once

// The text box and the label.  The scan sets the path box and the count
// label for every file it examines, far more often than a screen can show,
// so both keep the text, return at once when it is unchanged, and show it on
// the widget at the window's next flush (within a frame).

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <string_view>

#include "window_backend/event_widgets.h"
#include "window_backend/qt_control.h"

namespace rindova::qt {

// A single-line text box (QLineEdit) or, for multi_line, a QPlainTextEdit
// wrapping long lines anywhere.  Text typed by the user is kept at once.
class QtTextBox : public QtControl, public TextBox {
 public:
  QtTextBox(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent);

  std::string text() const override { return text_; }
  void setText(std::string_view text) override;
  void flushWidget() override;
  bool waitsForNextFrame() const override;

 private:
  std::string text_;
  QPointer<QLineEdit> line_;
  QPointer<QPlainTextEdit> lines_;
  bool showing_ = false;
  RedrawPace pace_;  // of a box of lines
};

// A label: word-wrapped text in its box, or with auto_size a single line
// whose box fits the text (a right-aligned one keeps its right edge, so it
// grows to the left).  Transparent labels let the container show through.
class QtLabel : public QtControl, public Label {
 public:
  QtLabel(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent,
          const QFont& windowFont);

  std::string caption() const override { return caption_; }
  void setCaption(std::string_view caption) override;
  Point position() const override;
  Size size() const override;
  void move(Point position) override;
  void flushWidget() override;
  bool waitsForNextFrame() const override { return pace_.waits(); }

 private:
  // Fits the box to the caption when auto_size (done lazily: the caption
  // may change many times between two reads of the box).
  void fit() const;

  std::string caption_;
  QFont font_;
  mutable bool stale_ = false;
  mutable int right_ = 0;  // auto-size, right-aligned: the kept right edge
  QPointer<ClickLabel> label_;
  RedrawPace pace_;
};

}  // namespace rindova::qt

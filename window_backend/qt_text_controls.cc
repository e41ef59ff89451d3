/*
 * Keeps text and caption in the controls themselves and brings the widgets up to date in
 * flushWidget(), which the host calls for controls marked dirty. Setters change the kept value and
 * mark the control; getters answer from it without asking the widget. In the text box, typing
 * flows the other way, from the widget into the kept text. The label also works out its own box
 * from the caption, only when someone reads, moves or flushes it.
 */
#include "window_backend/qt_text_controls.h"

#include <QFontMetrics>
#include <QPalette>
#include <QTextDocument>

#include "window_backend/qt_conversions.h"

namespace rindova::qt {
namespace {

void paintBackground(QWidget* widget, QPalette::ColorRole role,
                     const std::optional<Colour>& colour) {
  // No colour in the design leaves the widget's own palette.
  if (!colour) return;
  QPalette palette = widget->palette();
  palette.setColor(role, toQColor(*colour));
  widget->setPalette(palette);
}

}  // namespace

// ---------------------------------------------------------------------------

QtTextBox::QtTextBox(ControlHost& host, const ControlDesign& design, bool pixelUnits,
                     QWidget* parent)
    : QtControl(host, design, pixelUnits), text_(design.caption) {
  QWidget* widget = nullptr;
  if (design.multi_line) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(design.read_only);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(1);
    edit->setPlainText(toQString(text_));
    QObject::connect(edit, &QPlainTextEdit::textChanged, &connections_, [this] {
      // textChanged also fires for changes made by the program, so showing_ keeps flushWidget()
      // from writing its own text back.
      if (showing_ || !lines_) return;
      text_ = toStdString(lines_->toPlainText());
    });
    lines_ = edit;
    widget = edit;
  } else {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(design.read_only);
    // Raises QLineEdit's default limit of 32767 characters to 1048576; set before the text, which
    // would otherwise be cut.
    edit->setMaxLength(1 << 20);
    edit->setTextMargins(1, 0, 1, 0);
    edit->setText(toQString(text_));
    // textEdited fires for the user's edits but not for setText(), so this box needs no showing_
    // check.
    QObject::connect(edit, &QLineEdit::textEdited, &connections_,
                     [this](const QString& text) { text_ = toStdString(text); });
    QObject::connect(edit, &QLineEdit::returnPressed, &connections_,
                     [this] { deliver(EventKind::KeyDown, MouseButton::None, Key::Enter); });
    line_ = edit;
    widget = edit;
  }
  paintBackground(widget, QPalette::Base, design.back_colour);
  if (design.fore_colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, toQColor(*design.fore_colour));
    widget->setPalette(palette);
  }
  attach(widget);
}

void QtTextBox::setText(std::string_view text) {
  // While a flush is due anyway the text is only kept (a walk sets the path
  // box for every file).
  if (dirty) {
    // The control is already in the host's list, and the flush reads whatever text is kept by
    // then.
    text_.assign(text);
    return;
  }
  if (text == text_) return;
  text_.assign(text);
  host_.markDirty(*this);
}

void QtTextBox::flushWidget() {
  const QString shown = toQString(text_);
  showing_ = true;
  if (line_) {
    // Setting even an equal text would move the cursor and drop the selection and undo history.
    if (line_->text() != shown) line_->setText(shown);
  } else if (lines_) {
    if (lines_->toPlainText() != shown) {
      lines_->setPlainText(shown);
      // Counted only when the text was really replaced, since it is the redraw that the pace
      // limits.
      pace_.redrawn();
    }
  }
  showing_ = false;
}

// A single-line box is shown at every flush.
bool QtTextBox::waitsForNextFrame() const { return lines_ && pace_.waits(); }

// ---------------------------------------------------------------------------

QtLabel::QtLabel(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent,
                 const QFont& windowFont)
    : QtControl(host, design, pixelUnits), caption_(design.caption), font_(windowFont) {
  auto* label = new ClickLabel(parent);
  label_ = label;
  // Set on the kept font, so that fit() measures with the same font the widget draws with.
  if (design.underline) font_.setUnderline(true);
  label->setFont(font_);
  // Captions are shown as they stand; by default Qt would guess whether one is rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment((design.right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  label->setWordWrap(!design.auto_size);
  label->setMargin(0);
  if (design.single_border) {
    label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    label->setIndent(0);
  }
  if (!design.transparent) {
    label->setAutoFillBackground(true);
    paintBackground(label, QPalette::Window, design.back_colour);
  }
  if (design.fore_colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(*design.fore_colour));
    label->setPalette(palette);
  }
  label->setText(toQString(caption_));
  QObject::connect(label, &ClickLabel::clicked, &connections_,
                   [this] { deliver(EventKind::Click); });
  // The design's right edge must be recorded before fit(), which places a right-aligned label from
  // it.
  right_ = position_.x + size_.width;
  stale_ = design.auto_size;
  fit();
  attach(label);
}

void QtLabel::fit() const {
  if (!stale_) return;
  stale_ = false;
  const QFontMetrics metrics(font_);
  const QString text = toQString(caption_);
  // An empty caption gives a box of no width but still one line high.
  const int width = toUnits(text.isEmpty() ? 0 : metrics.horizontalAdvance(text));
  const int height = toUnits(metrics.height());
  // The const getters call this, yet the base's size and position must change, hence the cast.
  auto& self = const_cast<QtLabel&>(*this);
  self.size_ = {width, height};
  // With the right edge at 1000, a caption 300 wide starts at 700, and one 400 wide at 600.
  if (design_.right_aligned) self.position_.x = right_ - width;
}

Point QtLabel::position() const {
  fit();
  return position_;
}

Size QtLabel::size() const {
  fit();
  return size_;
}

void QtLabel::move(Point position) {
  // A pending fit could shift the position and width, so both must be settled before they are
  // compared and the new right edge is taken.
  fit();
  if (position == position_) return;
  position_ = position;
  right_ = position_.x + size_.width;
  applyGeometry();
}

void QtLabel::setCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_.assign(caption);
  // Only marked here; the next read of the box measures the last caption.
  if (design_.auto_size) stale_ = true;
  host_.markDirty(*this);
}

void QtLabel::flushWidget() {
  // Runs before applyGeometry() so that the widget gets the box of the new caption.
  fit();
  if (!label_) return;
  label_->setText(toQString(caption_));
  applyGeometry();
  pace_.redrawn();
}

}  // namespace rindova::qt

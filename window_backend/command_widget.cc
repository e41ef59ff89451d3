#include "window_backend/command_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "controls/property_store.h"
#include "window_backend/frame_panel_widget.h"
#include "window_backend/qt_conversions.h"
#include "window_backend/screen_pixels.h"
#include "window_backend/state_pictures.h"

namespace rindova::qt {
namespace {

constexpr int kPollIntervalMs = 100;
// Disabled caption text: greyed and embossed, as the platform draws a
// disabled label.
const QColor kDisabledText(172, 168, 153);
const QColor kDisabledEmboss(255, 255, 255);

// The button the skinned button's table knows, or none for the others.
std::optional<MouseButton> buttonOf(Qt::MouseButton button) {
  const MouseButton known = toMouseButton(button);
  if (known == MouseButton::None) return std::nullopt;
  return known;
}

int twipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

}  // namespace

FontDescription fontDescriptionOf(const QFont& font) {
  FontDescription design;
  design.family = font.family().toStdString();
  design.points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
  design.weight = font.weight();
  design.italic = font.italic();
  design.underline = font.underline();
  design.strikeout = font.strikeOut();
  design.charset = 128;
  return design;
}

QFont qFontOf(const FontDescription& design) {
  QFont font(QString::fromStdString(design.family));
  if (design.points > 0) font.setPointSizeF(design.points);
  font.setWeight(static_cast<QFont::Weight>(design.weight));
  font.setItalic(design.italic);
  font.setUnderline(design.underline);
  font.setStrikeOut(design.strikeout);
  return font;
}

CommandWidget::CommandWidget(QWidget* parent, const rindova::StoredProperties& stored,
                             const QFont& ambientFont)
    : QWidget(parent),
      ambient_font_(ambientFont),
      ambient_description_(fontDescriptionOf(ambientFont)),
      button_(*this),
      surface_({width(), height()}) {
  setFont(ambientFont);
  setMouseTracking(true);
  // Focus comes with a left press (mousePressEvent) and the tab key, never
  // with a right or middle press.
  setFocusPolicy(Qt::TabFocus);
  poll_.setInterval(kPollIntervalMs);
  connect(&poll_, &QTimer::timeout, this, &CommandWidget::hoverTick);
  button_.readProperties(PropertyStore(stored), ambient_description_);
}

CommandWidget::~CommandWidget() = default;

std::string CommandWidget::caption() const { return button_.caption(); }

void CommandWidget::setCaption(std::string_view caption) {
  const bool changed = button_.caption() != caption;
  button_.setCaption(caption);
  if (changed) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

bool CommandWidget::readEnabled() { return button_.enabled(); }

void CommandWidget::setEnabledFlag(bool enabled) { button_.setEnabled(enabled); }

void CommandWidget::initialize() {
  button_.initialize();
  poll_.start();
}

rindova::StoredProperties CommandWidget::storedProperties() {
  PropertyStore store;
  button_.writeProperties(store, ambient_description_);
  return store.values();
}

PointerOver CommandWidget::pointerOver() const {
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  if (under == nullptr) return PointerOver::Other;
  if (under == this || isAncestorOf(under)) return PointerOver::ThisControl;
  if (under == window()) return PointerOver::HostForm;
  return PointerOver::Other;
}

void CommandWidget::hoverTick() {
  button_.hoverTick([this] { return pointerOver(); });
}

Size CommandWidget::sizeTwips() const {
  return {width() * kTwipsPerPixel, height() * kTwipsPerPixel};
}

// --- What the logic asks for ------------------------------------------------

void CommandWidget::paintFace(ButtonFace face, bool gradient_flipped) {
  // The face is a function of (face, orientation, size): the same paint again
  // would leave the same pixels.
  // On a scaled screen the face is drawn in screen pixels, from the state
  // picture's 2 x form.
  const Size pixels = screenPixelsOf(*this);
  const QSize screen(pixels.width, pixels.height);
  if (face_drawn_ && painted_.face == face && painted_.flipped == gradient_flipped &&
      painted_.size == screen)
    return;
  if (surface_.size() != pixels) surface_.resize(pixels);
  const double ratio = devicePixelRatioF();
  // The slices are laid out on the surface's whole screen pixels (at 150 % a
  // 25-pixel button is 38 of them, not 37.5), so that the frame is as wide
  // at the far edges as at the near ones; the caption keeps its layout place.
  const double twips_per_pixel = kTwipsPerPixel / ratio;
  DrawFace(surface_,
           {static_cast<int>(std::lround(pixels.width * twips_per_pixel)),
            static_cast<int>(std::lround(pixels.height * twips_per_pixel))},
           &statePicture(face, ratio, sittingOn()), gradient_flipped, twips_per_pixel);
  caption_place_ = captionPlacementFor(sizeTwips());
  face_drawn_ = true;
  painted_ = {face, gradient_flipped, screen};
  update();
}

QRgb CommandWidget::sittingOn() const {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return toQRgb(kButtonBackground);
  // Inside a panel the button stands on the panel's fill.
  if (const auto* panel = dynamic_cast<const FramePanelWidget*>(parent))
    return toQRgb(panel->fillColour());
  return parent->palette().color(parent->backgroundRole()).rgb();
}

void CommandWidget::appearanceChanged() { update(); }

void CommandWidget::propertyChanged(std::string_view) {}

void CommandWidget::click() { emit clicked(); }

// --- Events -------------------------------------------------------------------

void CommandWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (button_.opaque() && face_drawn_) drawScreenPixels(painter, surface_.image());
  const QString text = QString::fromStdString(button_.caption());
  if (text.isEmpty()) return;
  const QRect box(twipsToPixels(caption_place_.left), twipsToPixels(caption_place_.top),
                  twipsToPixels(caption_place_.width), twipsToPixels(caption_place_.height));
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip;
  painter.setFont(captionFont());
  if (button_.captionEnabled()) {
    painter.setPen(QColor(toQRgb(button_.captionColour())));
    painter.drawText(box, flags, text);
  } else {
    painter.setPen(kDisabledEmboss);
    painter.drawText(box.translated(1, 1), flags, text);
    painter.setPen(kDisabledText);
    painter.drawText(box, flags, text);
  }
}

QFont CommandWidget::captionFont() const {
  return button_.font() == ambient_description_ ? ambient_font_ : qFontOf(button_.font());
}

void CommandWidget::resizeEvent(QResizeEvent*) {
  surface_.resize(screenPixelsOf(*this));
  face_drawn_ = false;
  caption_place_ = captionPlacementFor(sizeTwips());
  button_.resized();
}

void CommandWidget::mousePressEvent(QMouseEvent* event) {
  const auto button = buttonOf(event->button());
  if (!button) return;
  if (*button == MouseButton::Left && !hasFocus()) setFocus(Qt::MouseFocusReason);
  button_.mousePressed(*button);
}

void CommandWidget::mouseMoveEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) button_.mouseMoved();
}

void CommandWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The Click handler runs in here and may change this button.
  if (auto button = buttonOf(event->button())) button_.mouseReleased(*button);
}

void CommandWidget::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) button_.spacePressed();
    return;
  }
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // The Click handler runs in here and may change this button.
    if (!event->isAutoRepeat()) button_.enterPressed();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CommandWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) button_.spaceReleased();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void CommandWidget::focusInEvent(QFocusEvent*) { button_.focusGained(); }

void CommandWidget::focusOutEvent(QFocusEvent*) { button_.focusLost(); }

}  // namespace rindova::qt

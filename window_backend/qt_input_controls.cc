/*
 * Connects Qt's input widgets and a timer to the contract's events. Each constructor builds its
 * widget, connects its signals and ends with attach, which applies the design state; the timer has
 * no widget and applies its enabled state itself. Values are kept in the control, and a signal is
 * compared with the kept value so that only a real change is reported. Handlers may destroy the
 * control, so delivering an event is the last use of its members.
 */
#include "window_backend/qt_input_controls.h"

#include <QPalette>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

#include "window_backend/qt_conversions.h"

namespace rindova::qt {
namespace {

// Accepts -32768 to 32767.
bool fits16(int v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

Qt::CheckState toCheckState(CheckValue value) {
  switch (value) {
    case CheckValue::Ticked:
      return Qt::Checked;
    case CheckValue::Greyed:
      return Qt::PartiallyChecked;
    case CheckValue::Unticked:
      break;
  }
  return Qt::Unchecked;
}

CheckValue toValue(Qt::CheckState state) {
  switch (state) {
    case Qt::Checked:
      return CheckValue::Ticked;
    case Qt::PartiallyChecked:
      return CheckValue::Greyed;
    case Qt::Unchecked:
      break;
  }
  return CheckValue::Unticked;
}

// The check box of the windows' design draws a 13 x 13 box, centred in the
// control's height whatever the height (the style's own grows with a taller
// control: 14 x 14 for the size box); never larger than the control is high,
// which would lose its bottom edge.
constexpr int kIndicatorSide = 13;
// Caps the indicator's width and height alike, so it stays square: a box 10 pixels high gets a 10
// x 10 indicator, one 20 high gets 13 x 13.
class FittingIndicatorStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) && widget != nullptr)
      return std::min(kIndicatorSide, widget->height());
    return size;
  }
};

}  // namespace

// ---------------------------------------------------------------------------

QtCheckBox::QtCheckBox(ControlHost& host, const ControlDesign& design, bool pixelUnits,
                       QWidget* parent)
    : QtControl(host, design, pixelUnits) {
  auto* box = new ValueCheckBox(toQString(design.caption), parent);
  box_ = box;
  auto* style = new FittingIndicatorStyle;
  // setStyle does not take ownership; as a child of the box the style is deleted with it.
  style->setParent(box);
  box->setStyle(style);
  if (design.back_colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, toQColor(*design.back_colour));
    box->setPalette(palette);
    // A button fills with the button colour unless told otherwise.
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
  }
  if (design.fore_colour) {
    // Read again from the box, so that a background colour set above is kept.
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, toQColor(*design.fore_colour));
    box->setPalette(palette);
  }
  // clicked comes only from the user, after nextCheckState.
  QObject::connect(box, &QCheckBox::clicked, &connections_, [this] {
    if (!box_) return;
    // Stored before delivery, so the handler reads the new value.
    const CheckValue value = toValue(box_->checkState());
    if (value == value_) return;
    value_ = value;
    deliver(EventKind::Click);
  });
  attach(box);
}

// Raises no Click: setCheckState does not emit clicked, so no signal blocking is needed.
void QtCheckBox::setValue(CheckValue value) {
  if (value == value_) return;
  value_ = value;
  show();
}

void QtCheckBox::show() {
  if (box_) box_->setCheckState(toCheckState(value_));
}

// ---------------------------------------------------------------------------

QtScrollBar::QtScrollBar(ControlHost& host, const ControlDesign& design, bool pixelUnits,
                         QWidget* parent)
    : QtControl(host, design, pixelUnits) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar_ = bar;
  bar->setSingleStep(1);
  bar->setPageStep(1);
  show();
  // An arrow, a track click or a key changes the value with the slider up and gives Change; a drag
  // gives Scroll. Values set through show() do not arrive here, as its signals are blocked.
  QObject::connect(bar, &QScrollBar::valueChanged, &connections_, [this](int value) {
    if (value == value_ || !bar_) return;
    value_ = value;
    deliver(bar_->isSliderDown() ? EventKind::Scroll : EventKind::Change);
  });
  QObject::connect(bar, &QScrollBar::sliderPressed, &connections_, [this] { dragStart_ = value_; });
  // Compares the ends of the drag only: from 3 to 7 and back to 3 gives Scroll events but no
  // Change.
  QObject::connect(bar, &QScrollBar::sliderReleased, &connections_, [this] {
    if (value_ != dragStart_) deliver(EventKind::Change);
  });
  attach(bar);
}

// Signals are blocked because setRange can move Qt's value by itself, which would otherwise be
// reported in the middle of an update. A minimum above the maximum is allowed: 10 and 0 are shown
// as the range 0 to 10 with the appearance inverted.
void QtScrollBar::show() {
  if (!bar_) return;
  const QSignalBlocker quiet(bar_.data());
  bar_->setRange(std::min(minimum_, maximum_), std::max(minimum_, maximum_));
  bar_->setInvertedAppearance(minimum_ > maximum_);
  bar_->setValue(value_);
}

// The ends are sorted first, since std::clamp needs them in order. With minimum 10, maximum 0 and
// value 12 the value becomes 10.
bool QtScrollBar::clampValue() {
  const int clamped =
      std::clamp(value_, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
  if (clamped == value_) return false;
  value_ = clamped;
  return true;
}

// False means refused with nothing changed; setting the same minimum succeeds without an event.
// Raising it from 0 to 10 with the value at 5 moves the value to 10, updates the widget and then
// delivers one Change.
bool QtScrollBar::setMinimum(int minimum) {
  if (!fits16(minimum)) return false;
  if (minimum == minimum_) return true;
  minimum_ = minimum;
  const bool moved = clampValue();
  show();
  if (moved) deliver(EventKind::Change);
  return true;
}

// Works as setMinimum does: lowering it to 5 with the value at 9 moves the value to 5 and delivers
// Change.
bool QtScrollBar::setMaximum(int maximum) {
  if (!fits16(maximum)) return false;
  if (maximum == maximum_) return true;
  maximum_ = maximum;
  const bool moved = clampValue();
  show();
  if (moved) deliver(EventKind::Change);
  return true;
}

// A value outside the range is refused, not clamped. The range ends already fit 16 bits, so no
// separate check is needed.
bool QtScrollBar::setValue(int value) {
  if (value < std::min(minimum_, maximum_) || value > std::max(minimum_, maximum_)) return false;
  if (value == value_) return true;
  value_ = value;
  show();
  deliver(EventKind::Change);
  return true;
}

// ---------------------------------------------------------------------------

QtCommand::QtCommand(ControlHost& host, const ControlDesign& design, bool pixelUnits,
                     QWidget* parent, const QFont& windowFont)
    : QtControl(host, design, pixelUnits) {
  auto* button = new CommandWidget(parent, design.stored, windowFont);
  button_ = button;
  caption_ = button->caption();
  // attach does not pass on the enabled state here, because applyEnabled is overridden to do
  // nothing. An enabled design leaves flag_ empty until the first read or set.
  if (!design.enabled) {
    button->setEnabledFlag(false);
    flag_ = false;
  }
  QObject::connect(button, &CommandWidget::clicked, &connections_,
                   [this] { deliver(EventKind::Click); });
  attach(button);
}

// Once the button is gone the last known flag answers, or the kept design state if the flag was
// neither read nor set.
bool QtCommand::enabled() const {
  if (button_) flag_ = button_->readEnabled();
  return flag_.value_or(enabled_);
}

void QtCommand::setEnabled(bool enabled) {
  // An empty flag_ equals neither true nor false, so the first call reaches the button even when
  // it repeats the design state.
  if (flag_ == enabled) return;
  flag_ = enabled;
  enabled_ = enabled;
  if (button_) button_->setEnabledFlag(enabled);
}

void QtCommand::setCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_.assign(caption);
  if (button_) button_->setCaption(caption);
}

void QtCommand::initialize() {
  if (button_) button_->initialize();
}

// ---------------------------------------------------------------------------

QtFrame::QtFrame(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent,
                 QColor ambientBackground)
    : QtControl(host, design, pixelUnits) {
  attach(new FramePanelWidget(parent, design.stored, ambientBackground));
}

// ---------------------------------------------------------------------------

QtTimer::QtTimer(ControlHost& host, const ControlDesign& design)
    : QtControl(host, design, false), timer_(new QTimer) {
  timer_->setInterval(design.interval_ms);
  QObject::connect(timer_, &QTimer::timeout, &connections_, [this] { deliver(EventKind::Timer); });
  // Inside this constructor the call resolves to QtTimer's own override, so an enabled timer
  // starts at once.
  applyEnabled();
}

// Stopped at once so that no tick follows, but deleted later because this may run inside the
// timer's own timeout signal.
QtTimer::~QtTimer() {
  timer_->stop();
  timer_->deleteLater();
}

// An interval of 0 must be kept out, as QTimer would then fire on every pass of the event loop.
void QtTimer::applyEnabled() {
  if (enabled_ && design_.interval_ms > 0 && !unloaded_)
    timer_->start();
  else
    timer_->stop();
}

// The flag outlasts the stop: a handler that enables the timer again during unloading does not
// restart it.
void QtTimer::unloading() {
  unloaded_ = true;
  timer_->stop();
}

}  // namespace rindova::qt

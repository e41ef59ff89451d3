#pragma once

// The check box, the horizontal scroll bar, the skinned push button, the
// framed panel, the timer and the line of a Qt window.

#include <QFont>
#include <QScrollBar>
#include <QTimer>
#include <string>
#include <string_view>

#include "window_backend/command_widget.h"
#include "window_backend/event_widgets.h"
#include "window_backend/frame_panel_widget.h"
#include "window_backend/qt_control.h"

namespace rindova::qt {

// Click comes after a change by the user, not after setValue.
class QtCheckBox : public QtControl, public CheckBox {
 public:
  QtCheckBox(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent);

  CheckValue value() const override { return value_; }
  void setValue(CheckValue value) override;

 private:
  void show();

  CheckValue value_ = CheckValue::Unticked;
  QPointer<ValueCheckBox> box_;
};

// 16-bit minimum, maximum and value.  Change follows every change of the
// value (by the program, synchronously inside the setter; by an arrow, a
// track click or the keyboard; and once at the end of a drag that moved the
// thumb); Scroll follows every move of the thumb while it is dragged.
class QtScrollBar : public QtControl, public ScrollBar {
 public:
  QtScrollBar(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent);

  int minimum() const override { return minimum_; }
  int maximum() const override { return maximum_; }
  int value() const override { return value_; }
  bool setMinimum(int minimum) override;
  bool setMaximum(int maximum) override;
  bool setValue(int value) override;

 private:
  // Shows range and value on the widget without it signalling back.
  void show();
  // Moves the value into the range; true when it changed.
  bool clampValue();

  int minimum_ = 0;
  int maximum_ = 32767;
  int value_ = 0;
  int dragStart_ = 0;
  QPointer<QScrollBar> bar_;
};

class QtCommand : public QtControl, public Command {
 public:
  QtCommand(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent,
            const QFont& windowFont);

  // The button's Enabled property: every read goes to the button (reading it
  // refreshes its face).
  bool enabled() const override;
  void setEnabled(bool enabled) override;
  std::string caption() const override { return caption_; }
  void setCaption(std::string_view caption) override;
  void initialize() override;

 protected:
  void applyEnabled() override {}

 private:
  std::string caption_;
  mutable std::optional<bool> flag_;  // the button's flag as last read or set
  QPointer<CommandWidget> button_;
};

// The framed panel: a container only.
class QtFrame : public QtControl {
 public:
  QtFrame(ControlHost& host, const ControlDesign& design, bool pixelUnits, QWidget* parent,
          QColor ambientBackground);
};

// A timer: Timer on every tick while enabled with an interval above 0.
class QtTimer : public QtControl, public Timer {
 public:
  QtTimer(ControlHost& host, const ControlDesign& design);
  ~QtTimer() override;

  void unloading() override;

 protected:
  void applyEnabled() override;

 private:
  // Deleted later: the window may be destroyed by a handler of its tick.
  QTimer* timer_;
  bool unloaded_ = false;
};

// A line: only its properties; nothing is drawn.
class QtLine : public QtControl {
 public:
  QtLine(ControlHost& host, const ControlDesign& design, bool pixelUnits)
      : QtControl(host, design, pixelUnits) {}
};

}  // namespace rindova::qt

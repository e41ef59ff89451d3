#pragma once

// The base of every control of a Qt window: the state the contract reads
// (enabled, visible, place, size, pointer) kept in the control, and a thin
// widget that shows it.  Getters read the kept state, never the widget, so
// they see a value as soon as it is set and still answer after the window's
// widgets are gone.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "platform/window_services.h"

namespace rindova::qt {

class QtControl;

// What a control needs from the window that holds it.
class ControlHost {
 public:
  virtual ~ControlHost() = default;
  // Hands an event to the window's handler.  The handler may unload or
  // destroy the window: a caller touches nothing of its own afterwards.
  virtual void deliver(const Event& event) = 0;
  // Asks for flushWidget() of the control within a frame.
  virtual void markDirty(QtControl& control) = 0;
  // A cell's picture, handed to `show` (never called when it cannot be
  // loaded): at once when it is ready and no earlier cell waits for its own,
  // otherwise inside a later yield, the cells always in the order asked.
  // A new request of the same owner, or cancelCellPictures(owner), forgets
  // what it asked for and has not yet received.
  // False when the picture is known at once not to load.
  virtual bool requestCellPicture(const std::string& path, const void* owner,
                                  std::function<void(const QImage&)> show) = 0;
  virtual void cancelCellPictures(const void* owner) = 0;
  // The viewer's picture at its natural size (null: cannot be loaded).
  virtual QImage viewerPicture(const std::string& path) = 0;
};

class QtControl : public virtual Control {
 public:
  // `pixelUnits`: the container is a picture box, whose children are placed
  // in pixels; otherwise places are twips.
  QtControl(ControlHost& host, const ControlDesign& design, bool pixelUnits);
  ~QtControl() override;

  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  bool visible() const override { return visible_; }
  void setVisible(bool visible) override;
  Point position() const override { return position_; }
  void move(Point position) override;
  Size size() const override { return size_; }
  void setPointer(Pointer pointer) override;
  Pointer pointer() const override { return pointer_; }

  const ControlDesign& design() const { return design_; }
  const std::string& name() const { return design_.name; }
  int index() const { return design_.index; }
  bool pixelUnits() const { return pixelUnits_; }

  // The widget showing the control (null for a timer, a line, or once the
  // window's widgets are gone); a container's children are placed in it.
  QWidget* widget() const { return widget_.data(); }

  // Brings the widget up to the kept state; called by the window's flush.
  virtual void flushWidget() {}
  // True when the window's next frame should leave this control for the
  // one after (a control that is redrawn at most every other frame).
  virtual bool waitsForNextFrame() const { return false; }

 protected:
  // The pace of a control whose text may change for every frame (the walk's
  // path box and count): laying out and painting a new text takes a good
  // part of a millisecond, so it is redrawn at most every other frame.
  class RedrawPace {
   public:
    bool waits() const { return std::chrono::steady_clock::now() - last_ < kGap; }
    void redrawn() { last_ = std::chrono::steady_clock::now(); }

   private:
    static constexpr std::chrono::milliseconds kGap{30};
    std::chrono::steady_clock::time_point last_{};
  };

 public:
  // The window is unloading: stop anything that could still raise events.
  virtual void unloading() {}

  // Set by the window while the control waits for a flush.
  bool dirty = false;

 protected:
  // Takes the widget and shows the design state on it.
  void attach(QWidget* widget);
  virtual void applyEnabled();
  void applyGeometry();
  void deliver(EventKind kind, MouseButton button = MouseButton::None, Key key = Key::None);
  int toPixels(int units) const;
  int toUnits(int pixels) const;

  ControlHost& host_;
  const ControlDesign design_;
  const bool pixelUnits_;
  bool enabled_;
  bool visible_;
  Point position_;
  Size size_;
  Pointer pointer_;
  // Context of the control's connections: they end with the control even
  // while its widget waits for deletion.
  QObject connections_;

 private:
  QPointer<QWidget> widget_;
};

}  // namespace rindova::qt

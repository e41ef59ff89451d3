#pragma once

// A window of the Qt backend, built from its layout table: a fixed-size
// top-level widget whose client area is the design size, holding one widget
// per control in its container.
//
// Coalescing: text and caption setters keep the value and mark the control
// dirty; one 16 ms single-shot timer per window then brings every dirty
// widget up to date at once, so a value set thousands of times between two
// frames is shown once; a control that is redrawn at most every other frame
// (QtControl::waitsForNextFrame) is left for the next.  show() flushes
// first, everything.

#include <QEventLoop>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/window_services.h"
#include "window_backend/event_widgets.h"
#include "window_backend/qt_control.h"

namespace rindova::qt {

class QtWindowServices;

class QtWindow : public Window, private ControlHost {
 public:
  QtWindow(QtWindowServices& services, const WindowDesign& design, EventHandler& handler,
           const QFont& font);
  ~QtWindow() override;

  Control& control(std::string_view name, int index = -1) override;
  bool createElement(std::string_view name, int index) override;
  std::vector<Control*> controls() override;
  bool isCommand(const Control& control) const override;

  Point positionTwips() const override;
  void moveTwips(Point position) override;
  Size outerSizeTwips() const override;
  void setOuterSizePixels(Size size) override;
  Size clientSizePixels() const override;
  double pixelRatio() const override;
  Rect outerRectPixels() const override;

  void setCaption(std::string_view caption) override;
  std::string caption() const override { return caption_; }
  void setBackColour(Colour colour) override;

  void show() override;
  void showModal() override;
  void unload() override;

  // Hands an event kept while the window services waited for work to the
  // handler (nothing once the window is unloaded).
  void deliverNow(const Event& event);

  // The window's top-level widget (null once unloaded and deleted).
  QWidget* widget() const { return surface_.data(); }
  // Shows every pending text and caption now.
  void flush() { flushControls(false); }
  // Before the window is first shown: makes its native window (not mapped)
  // and paints it into its backing store, so that the first paint after
  // the map finds the store filled once, and the glyphs and skins loaded;
  // on X that frame is the window's picture the moment it is mapped
  // (first_frame_background.h).
  void paintAhead();
  bool unloaded() const { return unloaded_; }

 private:
  // The controls of one name: the plain one (index -1) and the elements of
  // an array, by index.
  struct Named {
    QtControl* plain = nullptr;
    std::vector<QtControl*> elements;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };

  // ControlHost
  void deliver(const Event& event) override;
  void markDirty(QtControl& control) override;
  bool requestCellPicture(const std::string& path, const void* owner,
                          std::function<void(const QImage&)> show) override;
  void cancelCellPictures(const void* owner) override;
  QImage viewerPicture(const std::string& path) override;

  QtControl* find(std::string_view name, int index) const;
  std::unique_ptr<QtControl> makeControl(const ControlDesign& design);
  void add(std::unique_ptr<QtControl> control);
  QColor background() const;
  // The window manager's frame around the client area: this window's own
  // once it is framed, else the one the window manager said it will have,
  // else the last one seen on any window, else none.
  QMargins frameMargins() const;

  QtWindowServices& services_;
  const WindowDesign design_;
  EventHandler& handler_;
  QFont font_;
  QPointer<WindowSurface> surface_;
  std::vector<std::unique_ptr<QtControl>> controls_;  // the window's control order
  std::unordered_map<std::string, Named, NameHash, std::equal_to<>> byName_;
  std::vector<QtControl*> dirty_;
  // frame: the timer's flush, which leaves the controls that wait for the
  // next frame dirty.
  void flushControls(bool frame);
  QTimer flushTimer_;
  std::string caption_;
  std::optional<Colour> backColour_;
  Size client_;                   // pixels
  Point position_;                // pixels, the outer top-left
  std::optional<Point> movedTo_;  // twips, as last given to moveTwips
  mutable bool askedFrame_ = false;
  mutable std::optional<QMargins> frame_;  // as the window manager announced it
  QEventLoop* modalLoop_ = nullptr;
  bool unloaded_ = false;
  std::shared_ptr<bool> alive_;  // false once destroyed (a modal loop may outlive it)
  QObject connections_;
};

}  // namespace rindova::qt

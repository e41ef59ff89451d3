#pragma once

// The skinned push button's logic: its five interaction states, the hover
// polling, the Click rule, its properties and their persistence.  It decides
// which of the six state pictures the face shows; the host paints that face
// (DrawFace, button_face.h) and the caption, and raises Click to its owner.
//
// The focused button is pressed from the keyboard too (the space bar, Enter),
// through the same table.  A left press and release inside an enabled button
// always raise exactly one Click, whatever happened to it while it was disabled: a disabled button
// ignores the pointer and the buttons, but its state follows the focus, a
// left release ends the hold of a press made while it was enabled, and a
// left press counts as the pointer over the face.
//
// Everything runs on the user-interface thread.  Notifications arrive one at
// a time; the host's Click handler runs inside mouseReleased() and may change
// the button's properties (the button touches nothing after it).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "controls/button_state.h"
#include "controls/font_description.h"
#include "controls/property_store.h"
#include "platform/window_services.h"

namespace rindova {

// The six state pictures, each the face of some states.
enum class ButtonFace : std::uint8_t {
  Normal,
  HighLight,
  HighLightSelect,
  Selected,
  Pressed,
  Disable
};

// The picture's name ("Normal", "HighLight", ...), also its resource name.
std::string_view faceName(ButtonFace face);

// What lies under the pointer on a hover tick.  Over the caption counts as
// over the control.
enum class PointerOver {
  HostForm,  // the window of the form that holds the button (also when unknown)
  ThisControl,
  Other,  // anything else, or nothing of this program
};

// The notifications the state machine table is keyed on (skinned_button.cc).
enum class ButtonTrigger : std::uint8_t;

// What the button asks of its host.
class SkinnedButtonHost {
 public:
  virtual ~SkinnedButtonHost() = default;
  // Paint the whole face from `face`'s picture with the gradient so oriented.
  virtual void paintFace(ButtonFace face, bool gradient_flipped) = 0;
  // The caption's text, font, colour or enabled look, or the background
  // style, changed: draw the caption anew.
  virtual void appearanceChanged() = 0;
  // The stored properties are out of date for `name`.
  virtual void propertyChanged(std::string_view name) = 0;
  // The Click event.
  virtual void click() = 0;
};

class SkinnedButton {
 public:
  // A fresh instance: Uninitialised, Enabled flag false, FirstRun 0, polling off,
  // caption "Command" in black, the given font, opaque background.
  explicit SkinnedButton(SkinnedButtonHost& host, FontDescription design_font = {});

  // --- Public members -----------------------------------------------------

  // Normal and polling from now on; paints nothing.
  void initialize();
  // 0: background transparent; other values: opaque, then RefreshNormal.
  // Reports "Visible".
  void setVisible(std::uint8_t value);
  // 0 while transparent; otherwise RefreshNormal and 255.
  std::uint8_t visible();
  // Takes plain colours (top byte 0); any other value is refused: then only
  // RefreshNormal runs and nothing is reported.
  void setFontColour(Colour colour);
  // The caption colour, after RefreshNormal.
  Colour fontColour();
  // The first read makes a fresh instance enabled; every read paints the
  // face (ShowEnabled).
  bool enabled();
  // Reports "Enabled", then ShowEnabled; the state is kept.
  void setEnabled(bool value);
  std::string caption() const { return caption_; }
  // Reports "Caption"; the face is not painted.
  void setCaption(std::string_view caption);
  const FontDescription& font() const { return font_; }
  // Reports "Font".
  void setFont(const FontDescription& font);

  // --- Notifications ------------------------------------------------------

  void resized();
  void focusGained();
  void focusLost();
  // Over the face or the caption.
  void mouseMoved();
  void mousePressed(MouseButton button);
  // Runs the state machine, then the Click rule: Click is raised when the
  // flag is true and the state is not Selected.
  void mouseReleased(MouseButton button);
  // The keyboard, on the focused button (the host sends no key repeats):
  // the space bar's press shows Pressed and its release raises Click; Enter
  // raises Click at once.  One Click per press, none while disabled; a
  // release after the focus went, or after a press made while disabled,
  // raises none.
  void spacePressed();
  void spaceReleased();
  void enterPressed();
  // A tick of the 100 ms polling timer.  `locate` tells what is under the
  // pointer; it is asked only when the tick can change something (polling
  // on, flag true, a highlight to end), since the answer is otherwise unused.
  void hoverTick(const std::function<PointerOver()>& locate);

  // Reads "Enabled", "Caption", "Font", "FirstRun", "FontColour", "Visible"
  // in this order, then RefreshNormal.  A value that cannot be converted
  // leaves its property as it was.
  void readProperties(const PropertyStore& store, const FontDescription& ambient_font);
  // Writes "Enabled", "Caption", "FirstRun", "Font", "FontColour", "Visible"
  // in this order, then RefreshNormal.
  void writeProperties(PropertyStore& store, const FontDescription& ambient_font);

  // --- What the host draws and the tests look at (no side effects) --------

  ButtonState state() const { return state_; }
  bool enabledFlag() const { return enabled_; }
  bool mouseHeld() const { return mouse_held_; }
  bool spaceHeld() const { return space_held_; }
  std::uint8_t firstRun() const { return first_run_; }
  bool gradientFlipped() const { return gradient_flipped_; }
  bool pollingOn() const { return polling_; }
  Colour captionColour() const { return caption_colour_; }
  bool captionEnabled() const { return caption_enabled_; }
  bool opaque() const { return opaque_; }

 private:
  void run(ButtonTrigger trigger);
  void paint(ButtonFace face);
  void leaveHover();
  void showEnabled();
  void refreshNormal();
  void setCaptionEnabled(bool enabled);
  void setCaptionColour(Colour colour);

  SkinnedButtonHost& host_;
  ButtonState state_ = ButtonState::Uninitialised;
  bool enabled_ = false;
  bool mouse_held_ = false;
  bool space_held_ = false;
  std::uint8_t first_run_ = 0;
  bool gradient_flipped_ = false;
  bool polling_ = false;
  std::string caption_ = "Command";
  FontDescription font_;
  Colour caption_colour_ = 0;
  bool caption_enabled_ = true;
  bool opaque_ = true;
};

}  // namespace rindova

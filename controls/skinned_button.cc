#include "controls/skinned_button.h"

#include <optional>

#include "controls/button_face.h"

namespace rindova {

enum class ButtonTrigger : std::uint8_t {
  PointerMove,   // the pointer moves over the face or the caption
  HoverOutside,  // the hover check finds the pointer elsewhere (LeaveHover)
  FocusGained,
  FocusLost,
  LeftPress,
  LeftRelease,
  OtherPress,    // right or middle button
  SpacePress,    // the space bar goes down on the focused button
  SpaceRelease,  // ... and comes up
};

namespace {

using Trigger = ButtonTrigger;
using State = ButtonState;

// A set of states, bit n for the state of value n.
using StateSet = std::uint8_t;
constexpr StateSet states(std::initializer_list<State> list) {
  StateSet set = 0;
  for (State s : list) set = static_cast<StateSet>(set | (1u << static_cast<unsigned>(s)));
  return set;
}
constexpr StateSet kAnyState = 0xFF;

enum class HeldGuard : std::uint8_t { Any, MustBeFalse };
enum class HeldEffect : std::uint8_t { Keep, Set, Clear };

struct Transition {
  Trigger trigger;
  StateSet from;
  HeldGuard guard;
  std::optional<State> to;  // none keeps the state
  std::optional<ButtonFace> paint;
  HeldEffect held;
};

// The state machine.  The first row matching (trigger, state, guard)
// applies.  A disabled button ignores these notifications but for the focus
// and the left release (runsWhileDisabled), whose rows it follows without
// their paint.  Initialize and ShowEnabled (resize,
// Enabled read or set) stand outside the table since they hold for any state
// and flag.
constexpr Transition kTransitions[] = {
    {Trigger::PointerMove, states({State::Normal}), HeldGuard::Any, State::Highlight,
     ButtonFace::HighLight, HeldEffect::Keep},
    {Trigger::PointerMove, states({State::Selected}), HeldGuard::MustBeFalse,
     State::HighlightSelected, ButtonFace::HighLightSelect, HeldEffect::Keep},
    {Trigger::HoverOutside, states({State::Highlight}), HeldGuard::Any, State::Normal,
     ButtonFace::Normal, HeldEffect::Keep},
    {Trigger::HoverOutside, states({State::HighlightSelected}), HeldGuard::Any, State::Selected,
     ButtonFace::Selected, HeldEffect::Keep},
    {Trigger::FocusGained, states({State::Highlight}), HeldGuard::Any, State::HighlightSelected,
     ButtonFace::Pressed, HeldEffect::Keep},
    {Trigger::FocusGained,
     states({State::Uninitialised, State::Normal, State::Selected, State::HighlightSelected}),
     HeldGuard::Any, State::Selected, ButtonFace::Selected, HeldEffect::Keep},
    {Trigger::FocusLost,
     states({State::Uninitialised, State::Highlight, State::Selected, State::HighlightSelected}),
     HeldGuard::Any, State::Normal, ButtonFace::Normal, HeldEffect::Keep},
    {Trigger::FocusLost, states({State::Normal}), HeldGuard::Any, State::Normal, std::nullopt,
     HeldEffect::Keep},
    {Trigger::LeftPress, kAnyState, HeldGuard::Any, std::nullopt, ButtonFace::Pressed,
     HeldEffect::Set},
    // A release in Highlight shows Normal, not HighLight.
    {Trigger::LeftRelease, states({State::Highlight}), HeldGuard::Any, State::Highlight,
     ButtonFace::Normal, HeldEffect::Clear},
    {Trigger::LeftRelease, states({State::HighlightSelected}), HeldGuard::Any,
     State::HighlightSelected, ButtonFace::HighLightSelect, HeldEffect::Clear},
    {Trigger::LeftRelease, states({State::Uninitialised, State::Normal, State::Selected}),
     HeldGuard::Any, std::nullopt, std::nullopt, HeldEffect::Clear},
    {Trigger::OtherPress, kAnyState, HeldGuard::Any, std::nullopt, std::nullopt, HeldEffect::Keep},
    // The space bar presses the focused button as the left button does; its
    // release shows the face of the focused state it is in.
    {Trigger::SpacePress, kAnyState, HeldGuard::Any, std::nullopt, ButtonFace::Pressed,
     HeldEffect::Keep},
    {Trigger::SpaceRelease, states({State::Selected}), HeldGuard::Any, std::nullopt,
     ButtonFace::Selected, HeldEffect::Keep},
    {Trigger::SpaceRelease, states({State::HighlightSelected}), HeldGuard::Any, std::nullopt,
     ButtonFace::HighLightSelect, HeldEffect::Keep},
};

const Transition* findTransition(Trigger trigger, State state, bool held) {
  for (const Transition& row : kTransitions) {
    if (row.trigger != trigger) continue;
    if ((row.from & states({state})) == 0) continue;
    if (row.guard == HeldGuard::MustBeFalse && held) continue;
    return &row;
  }
  return nullptr;
}

// The triggers a disabled button still follows, without painting: the focus,
// so that its state is true when it is enabled again, and the left release,
// so that a button disabled while held does not count itself held ever after
// (the release rows change no state).
bool runsWhileDisabled(Trigger trigger) {
  return trigger == Trigger::FocusGained || trigger == Trigger::FocusLost ||
         trigger == Trigger::LeftRelease;
}

bool isPlainColour(Colour colour) { return (colour & 0xFF000000u) == 0; }

}  // namespace

std::string_view faceName(ButtonFace face) {
  switch (face) {
    case ButtonFace::Normal:
      return "Normal";
    case ButtonFace::HighLight:
      return "HighLight";
    case ButtonFace::HighLightSelect:
      return "HighLightSelect";
    case ButtonFace::Selected:
      return "Selected";
    case ButtonFace::Pressed:
      return "Pressed";
    case ButtonFace::Disable:
      return "Disable";
  }
  return "Normal";
}

SkinnedButton::SkinnedButton(SkinnedButtonHost& host, FontDescription design_font)
    : host_(host), font_(std::move(design_font)) {}

void SkinnedButton::run(ButtonTrigger trigger) {
  if (!enabled_ && !runsWhileDisabled(trigger)) return;
  const Transition* row = findTransition(trigger, state_, mouse_held_);
  if (row == nullptr) return;
  if (row->to) state_ = *row->to;
  if (row->held == HeldEffect::Set) mouse_held_ = true;
  if (row->held == HeldEffect::Clear) mouse_held_ = false;
  if (row->paint && enabled_) paint(*row->paint);
}

void SkinnedButton::paint(ButtonFace face) {
  gradient_flipped_ = gradientFlippedFor(state_, gradient_flipped_);
  host_.paintFace(face, gradient_flipped_);
}

void SkinnedButton::leaveHover() { run(Trigger::HoverOutside); }

void SkinnedButton::showEnabled() {
  if (!enabled_) {
    paint(ButtonFace::Disable);
    setCaptionEnabled(false);
  } else {
    paint(ButtonFace::Normal);
    setCaptionEnabled(true);
  }
}

void SkinnedButton::refreshNormal() {
  if (!enabled_) return;
  setCaptionEnabled(true);
  if (first_run_ == 0) setCaptionColour(0);
  paint(ButtonFace::Normal);
}

void SkinnedButton::setCaptionEnabled(bool enabled) {
  if (caption_enabled_ == enabled) return;
  caption_enabled_ = enabled;
  host_.appearanceChanged();
}

void SkinnedButton::setCaptionColour(Colour colour) {
  if (caption_colour_ == colour) return;
  caption_colour_ = colour;
  host_.appearanceChanged();
}

// --- Public members --------------------------------------------------------

void SkinnedButton::initialize() {
  state_ = State::Normal;
  polling_ = true;
}

void SkinnedButton::setVisible(std::uint8_t value) {
  if (value == 0) {
    if (opaque_) {
      opaque_ = false;
      host_.appearanceChanged();
    }
  } else {
    if (!opaque_) {
      opaque_ = true;
      host_.appearanceChanged();
    }
    refreshNormal();
  }
  host_.propertyChanged("Visible");
}

std::uint8_t SkinnedButton::visible() {
  if (!opaque_) return 0;
  refreshNormal();
  return 255;
}

void SkinnedButton::setFontColour(Colour colour) {
  if (!isPlainColour(colour)) {
    refreshNormal();
    return;
  }
  setCaptionColour(colour);
  refreshNormal();
  host_.propertyChanged("FontColour");
}

Colour SkinnedButton::fontColour() {
  const Colour colour = caption_colour_;
  refreshNormal();
  return colour;
}

bool SkinnedButton::enabled() {
  if (first_run_ == 0) {
    refreshNormal();
    first_run_ = 1;
    enabled_ = true;
  }
  const bool flag = enabled_;
  showEnabled();
  return flag;
}

void SkinnedButton::setEnabled(bool value) {
  enabled_ = value;
  host_.propertyChanged("Enabled");
  showEnabled();
}

void SkinnedButton::setCaption(std::string_view caption) {
  if (caption_ != caption) {
    caption_ = std::string(caption);
    host_.appearanceChanged();
  }
  host_.propertyChanged("Caption");
}

void SkinnedButton::setFont(const FontDescription& font) {
  if (!(font_ == font)) {
    font_ = font;
    host_.appearanceChanged();
  }
  host_.propertyChanged("Font");
}

// --- Notifications ---------------------------------------------------------

void SkinnedButton::resized() { showEnabled(); }

void SkinnedButton::focusGained() { run(Trigger::FocusGained); }

void SkinnedButton::focusLost() {
  // A press of the space bar ends without a Click when the focus goes.
  space_held_ = false;
  run(Trigger::FocusLost);
}

void SkinnedButton::mouseMoved() {
  // The state-1 row, then the state-3 row; the second cannot fire after the
  // first, so one lookup is the same.
  run(Trigger::PointerMove);
}

void SkinnedButton::mousePressed(MouseButton button) {
  if (button != MouseButton::Left) {
    run(Trigger::OtherPress);
    return;
  }
  // A press is made with the pointer on the face.  A move the button ignored
  // while disabled, or never saw (enabled under a resting pointer), counts as
  // made now: else the focus this press brings would leave it Selected, and
  // the release would raise no Click.
  run(Trigger::PointerMove);
  run(Trigger::LeftPress);
}

void SkinnedButton::mouseReleased(MouseButton button) {
  if (button == MouseButton::Left) run(Trigger::LeftRelease);
  if (enabled_ && state_ != State::Selected) host_.click();
}

void SkinnedButton::spacePressed() {
  if (!enabled_ || space_held_) return;
  space_held_ = true;
  run(Trigger::SpacePress);
}

void SkinnedButton::spaceReleased() {
  if (!space_held_) return;
  space_held_ = false;
  run(Trigger::SpaceRelease);
  if (enabled_) host_.click();
}

void SkinnedButton::enterPressed() {
  if (enabled_) host_.click();
}

void SkinnedButton::hoverTick(const std::function<PointerOver()>& locate) {
  if (!polling_ || !enabled_ || (state_ != State::Highlight && state_ != State::HighlightSelected))
    return;
  const PointerOver where = locate ? locate() : PointerOver::HostForm;
  if (where == PointerOver::HostForm) {
    leaveHover();
    return;
  }
  if (where != PointerOver::ThisControl) leaveHover();
}

// --- Persistence -----------------------------------------------------------

void SkinnedButton::readProperties(const PropertyStore& store,
                                   const FontDescription& ambient_font) {
  if (auto v = storedBoolean(store.read("Enabled", booleanText(true)))) enabled_ = *v;
  {
    std::string text = store.read("Caption", "Command1");
    if (caption_ != text) {
      caption_ = std::move(text);
      host_.appearanceChanged();
    }
  }
  if (auto v = storedFont(store.read("Font", fontText(ambient_font)))) {
    if (!(font_ == *v)) {
      font_ = *v;
      host_.appearanceChanged();
    }
  }
  if (auto v = storedByte(store.read("FirstRun", "1"))) first_run_ = *v;
  if (auto v = storedColour(store.read("FontColour", "0")); v && isPlainColour(*v))
    setCaptionColour(*v);
  if (auto v = storedInt16(store.read("Visible", "1")); v && (*v == 0 || *v == 1)) {
    if (opaque_ != (*v == 1)) {
      opaque_ = *v == 1;
      host_.appearanceChanged();
    }
  }
  refreshNormal();
}

void SkinnedButton::writeProperties(PropertyStore& store, const FontDescription& ambient_font) {
  store.write("Enabled", booleanText(enabled_), booleanText(true));
  store.write("Caption", caption_, "Command");
  store.write("FirstRun", wholeText(first_run_), "1");
  store.write("Font", fontText(font_), fontText(ambient_font));
  store.write("FontColour", wholeText(static_cast<std::int32_t>(caption_colour_)), "0");
  store.write("Visible", opaque_ ? "1" : "0", "1");
  refreshNormal();
}

}  // namespace rindova

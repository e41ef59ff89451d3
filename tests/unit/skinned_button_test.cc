// The skinned push button's logic: the state machine with the Click rule as
// one table of scripted rows, then persistence and first use.

#include "controls/skinned_button.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "controls/property_store.h"

namespace rindova {
namespace {

// Stands in for the button's surroundings: it writes down what the button asks for instead of
// painting, so a test can compare the calls as text. Faces, property names and counts pile up
// until a test clears them.
class RecordingHost : public SkinnedButtonHost {
 public:
  // The suffix puts face and gradient into one word, so "Pressed^" and "Pressed" are different
  // results in a comparison.
  void paintFace(ButtonFace face, bool gradient_flipped) override {
    faces.push_back(std::string(faceName(face)) + (gradient_flipped ? "^" : ""));
  }
  void appearanceChanged() override { ++appearance_changes; }
  void propertyChanged(std::string_view name) override { changed.emplace_back(name); }
  void click() override {
    ++clicks;
    // Counted before the handler runs. The check is needed because calling an empty std::function
    // throws, and most tests set no handler.
    if (on_click) on_click();
  }

  // Faces painted since the last call, "^" marking a flipped gradient.
  std::string takeFaces() {
    // Joins the faces with single blanks in the order painted, for example "Pressed Selected", and
    // gives an empty text when nothing was painted. Emptying the list makes the next call report
    // only what came after this one.
    std::string text;
    for (const auto& face : faces) text += (text.empty() ? "" : " ") + face;
    faces.clear();
    return text;
  }

  std::vector<std::string> faces;
  std::vector<std::string> changed;
  int appearance_changes = 0;
  int clicks = 0;
  // Lets a test run code from inside the click, while the button is still handling the release.
  std::function<void()> on_click;
};

// One step of a script: a notification or a member call.
enum Step {
  ReadEnabled,  // the Enabled getter
  Init,
  Move,       // over the face or the caption
  TickForm,   // hover tick, pointer over the host form
  TickThis,   // ... over this control
  TickOther,  // ... over something else
  FocusIn,
  FocusOut,
  PressL,
  ReleaseL,
  PressR,
  ReleaseR,
  PressM,
  ReleaseM,
  Disable,  // Enabled := false
  Enable,   // Enabled := true
  Resize,
  SpaceDown,  // the space bar on the focused button
  SpaceUp,
  EnterKey,
};

// Turns one script step into the matching call on the button, which lets the table describe whole
// interactions as plain lists.
void apply(SkinnedButton& button, Step step) {
  // hoverTick takes a function that tells where the pointer is, not the answer itself, so the
  // button can decide whether to ask at all. The step's fixed answer is wrapped for that.
  auto tick = [&](PointerOver where) { button.hoverTick([where] { return where; }); };
  switch (step) {
    case ReadEnabled:
      // The result is dropped on purpose: reading has effects of its own. The first read enables a
      // fresh button, and reads repaint its face.
      button.enabled();
      break;
    case Init:
      button.initialize();
      break;
    case Move:
      button.mouseMoved();
      break;
    case TickForm:
      tick(PointerOver::HostForm);
      break;
    case TickThis:
      tick(PointerOver::ThisControl);
      break;
    case TickOther:
      tick(PointerOver::Other);
      break;
    case FocusIn:
      button.focusGained();
      break;
    case FocusOut:
      button.focusLost();
      break;
    case PressL:
      button.mousePressed(MouseButton::Left);
      break;
    case ReleaseL:
      button.mouseReleased(MouseButton::Left);
      break;
    case PressR:
      button.mousePressed(MouseButton::Right);
      break;
    case ReleaseR:
      button.mouseReleased(MouseButton::Right);
      break;
    case PressM:
      button.mousePressed(MouseButton::Middle);
      break;
    case ReleaseM:
      button.mouseReleased(MouseButton::Middle);
      break;
    case Disable:
      button.setEnabled(false);
      break;
    case Enable:
      button.setEnabled(true);
      break;
    case Resize:
      button.resized();
      break;
    case SpaceDown:
      button.spacePressed();
      break;
    case SpaceUp:
      button.spaceReleased();
      break;
    case EnterKey:
      button.enterPressed();
      break;
  }
}

// Scripts that bring a fresh button (first Enabled read done) into a state.
const std::vector<Step> kInUninitialised = {ReadEnabled};
// Both steps are needed: the read enables the button, and without Init a move does nothing, as the
// rows under "Before Initialize" show.
const std::vector<Step> kInNormal = {ReadEnabled, Init};
const std::vector<Step> kInHighlight = {ReadEnabled, Init, Move};
const std::vector<Step> kInSelected = {ReadEnabled, Init, FocusIn};
// The order matters. Focus first and then the move gives an unflipped gradient; the move first and
// then focus reaches the same state with a flipped one, and the faces expected in the table would
// then carry "^".
const std::vector<Step> kInHighlightSelected = {ReadEnabled, Init, FocusIn, Move};  // via Selected
// Disabling leaves the state at Highlight; only the face and the reaction to input change.
const std::vector<Step> kInHighlightDisabled = {ReadEnabled, Init, Move, Disable};

// Both lists are taken by value, so extending a shared script such as kInHighlight leaves the
// original as it was for the other rows.
std::vector<Step> plus(std::vector<Step> steps, std::vector<Step> more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

constexpr ButtonState kUninitialised = ButtonState::Uninitialised;
constexpr ButtonState kNormal = ButtonState::Normal;
constexpr ButtonState kHighlight = ButtonState::Highlight;
constexpr ButtonState kSelected = ButtonState::Selected;
constexpr ButtonState kHighlightSelected = ButtonState::HighlightSelected;

// One case of the table. The steps in before only set the scene, and state_before guards that they
// led where the row assumes; faces and clicks cover the trigger steps alone.
struct Row {
  const char* name;
  std::vector<Step> before;
  ButtonState state_before;
  std::vector<Step> trigger;
  ButtonState state_after;
  // In takeFaces form: separated by blanks, "^" for a flipped gradient, empty when nothing may be
  // painted.
  const char* faces;  // painted by the trigger steps
  int clicks;         // raised by the trigger steps
};

// Each row starts from a new button. As an example, take "focused: press, leave, release outside":
// PressL paints Pressed and keeps HighlightSelected, TickOther falls back to Selected and paints
// it, and ReleaseL in Selected neither paints nor clicks, giving "Pressed Selected" and 0 clicks.
// Without focus the same steps end in Normal, where a release does click. A press with no move
// before it first acts as the move, hence two faces, "HighLight^ Pressed^". The scripts used here
// must be defined above the table, because they are copied while it is initialised.
const Row kRows[] = {
    // Single transitions of the machine.
    {"move in Normal highlights", kInNormal, kNormal, {Move}, kHighlight, "HighLight^", 0},
    {"move in Selected highlight-selects",
     kInSelected,
     kSelected,
     {Move},
     kHighlightSelected,
     "HighLightSelect",
     0},
    {"move in Highlight and HighlightSelected paints nothing",
     kInHighlight,
     kHighlight,
     {Move},
     kHighlight,
     "",
     0},
    {"move in HighlightSelected paints nothing",
     kInHighlightSelected,
     kHighlightSelected,
     {Move},
     kHighlightSelected,
     "",
     0},
    {"tick over the form ends the highlight",
     kInHighlight,
     kHighlight,
     {TickForm},
     kNormal,
     "Normal",
     0},
    {"tick elsewhere ends the highlight",
     kInHighlight,
     kHighlight,
     {TickOther},
     kNormal,
     "Normal",
     0},
    {"tick over the control keeps it", kInHighlight, kHighlight, {TickThis}, kHighlight, "", 0},
    {"tick in HighlightSelected goes back to selected",
     kInHighlightSelected,
     kHighlightSelected,
     {TickOther},
     kSelected,
     "Selected",
     0},
    {"tick in Normal and Selected does nothing",
     kInSelected,
     kSelected,
     {TickOther, TickForm},
     kSelected,
     "",
     0},
    {"focus in Highlight paints Pressed",
     kInHighlight,
     kHighlight,
     {FocusIn},
     kHighlightSelected,
     "Pressed^",
     0},
    {"focus in Normal selects", kInNormal, kNormal, {FocusIn}, kSelected, "Selected", 0},
    {"focus in HighlightSelected selects",
     kInHighlightSelected,
     kHighlightSelected,
     {FocusIn},
     kSelected,
     "Selected",
     0},
    {"focus lost in Selected", kInSelected, kSelected, {FocusOut}, kNormal, "Normal", 0},
    {"focus lost in Highlight", kInHighlight, kHighlight, {FocusOut}, kNormal, "Normal", 0},
    {"focus lost in Normal paints nothing", kInNormal, kNormal, {FocusOut}, kNormal, "", 0},
    {"left press paints Pressed, state kept",
     kInHighlightSelected,
     kHighlightSelected,
     {PressL},
     kHighlightSelected,
     "Pressed",
     0},
    {"left press on a focused button counts as the pointer over it",
     kInSelected,
     kSelected,
     {PressL},
     kHighlightSelected,
     "HighLightSelect Pressed",
     0},
    {"left press without a move before it counts as the pointer over it",
     kInNormal,
     kNormal,
     {PressL},
     kHighlight,
     "HighLight^ Pressed^",
     0},
    {"left release in Highlight shows Normal, not HighLight",
     plus(kInHighlight, {PressL}),
     kHighlight,
     {ReleaseL},
     kHighlight,
     "Normal^",
     1},
    {"left release in HighlightSelected",
     plus(kInHighlightSelected, {PressL}),
     kHighlightSelected,
     {ReleaseL},
     kHighlightSelected,
     "HighLightSelect",
     1},
    {"left release in Normal paints nothing and clicks",
     kInNormal,
     kNormal,
     {ReleaseL},
     kNormal,
     "",
     1},
    {"left release in Selected never clicks", kInSelected, kSelected, {ReleaseL}, kSelected, "", 0},
    {"right press changes nothing, right release clicks",
     kInHighlight,
     kHighlight,
     {PressR, ReleaseR},
     kHighlight,
     "",
     1},
    {"middle press and release", kInHighlight, kHighlight, {PressM, ReleaseM}, kHighlight, "", 1},
    {"right release in Selected does not click",
     kInSelected,
     kSelected,
     {ReleaseR},
     kSelected,
     "",
     0},
    {"resize shows the enabled face", kInHighlight, kHighlight, {Resize}, kHighlight, "Normal^", 0},
    {"Initialize paints nothing", kInHighlightSelected, kHighlightSelected, {Init}, kNormal, "", 0},

    // Whole clicks.
    {"focused: press, leave, release outside: no Click",
     kInHighlightSelected,
     kHighlightSelected,
     {PressL, TickOther, ReleaseL},
     kSelected,
     "Pressed Selected",
     0},
    {"focused: press, leave, come back, release: no Click",
     kInHighlightSelected,
     kHighlightSelected,
     {PressL, TickOther, Move, ReleaseL},
     kSelected,
     "Pressed Selected",
     0},
    {"unfocused Highlight: press, leave, release outside: one Click",
     kInHighlight,
     kHighlight,
     {PressL, TickOther, ReleaseL},
     kNormal,
     "Pressed^ Normal",
     1},
    {"highlighted unfocused, focus then press, release",
     kInHighlight,
     kHighlight,
     {FocusIn, PressL, ReleaseL},
     kHighlightSelected,
     "Pressed^ Pressed^ HighLightSelect^",
     1},
    {"highlighted unfocused, press then focus, release",
     kInHighlight,
     kHighlight,
     {PressL, FocusIn, ReleaseL},
     kHighlightSelected,
     "Pressed^ Pressed^ HighLightSelect^",
     1},
    {"after a release in Highlight moves do not highlight until the pointer left",
     kInHighlight,
     kHighlight,
     {PressL, ReleaseL, Move, Move, TickOther, Move},
     kHighlight,
     "Pressed^ Normal^ Normal HighLight^",
     1},

    // Disabled and enabled again.
    {"disabled ignores moves, buttons and ticks",
     kInHighlightDisabled,
     kHighlight,
     {Move, PressL, ReleaseL, PressR, ReleaseR, TickOther, Move},
     kHighlight,
     "",
     0},
    {"disabled: the state follows the focus, the face stays",
     kInHighlightDisabled,
     kHighlight,
     {FocusIn, PressL, ReleaseL},
     kHighlightSelected,
     "",
     0},
    {"disabled while focused: losing the focus makes it Normal, nothing painted",
     plus(kInHighlightSelected, {Disable}),
     kHighlightSelected,
     {FocusOut, TickOther},
     kNormal,
     "",
     0},
    {"disabled while focused, focus lost, enabled: the next click clicks",
     plus(kInHighlightSelected, {Disable}),
     kHighlightSelected,
     {FocusOut, Enable, Move, FocusIn, PressL, ReleaseL},
     kHighlightSelected,
     "Normal HighLight^ Pressed^ Pressed^ HighLightSelect^",
     1},
    {"... also when the pointer came to rest on it while it was disabled",
     plus(kInHighlightSelected, {Disable}),
     kHighlightSelected,
     {FocusOut, Move, Enable, FocusIn, PressL, ReleaseL},
     kHighlightSelected,
     "Normal Selected HighLightSelect Pressed HighLightSelect",
     1},
    {"... also when the press comes before the focus",
     plus(kInHighlightSelected, {Disable}),
     kHighlightSelected,
     {FocusOut, Enable, PressL, FocusIn, ReleaseL},
     kHighlightSelected,
     "Normal HighLight^ Pressed^ Pressed^ HighLightSelect^",
     1},
    {"disabled while focused and kept focused: one click after enabling",
     plus(kInHighlightSelected, {Disable}),
     kHighlightSelected,
     {TickOther, Enable, PressL, ReleaseL},
     kHighlightSelected,
     "Normal Pressed HighLightSelect",
     1},
    {"focused, disabled, enabled: the pointer found away, a press and release click",
     plus(kInHighlightSelected, {Disable}),
     kHighlightSelected,
     {Enable, TickOther, PressL, ReleaseL},
     kHighlightSelected,
     "Normal Selected HighLightSelect Pressed HighLightSelect",
     1},
    {"a release while disabled ends the hold: the next click after enabling clicks",
     kInHighlightSelected,
     kHighlightSelected,
     {PressL, Disable, ReleaseL, Enable, TickOther, Move, PressL, ReleaseL},
     kHighlightSelected,
     "Pressed Disable Normal Selected HighLightSelect Pressed HighLightSelect",
     1},
    {"disabled: resize shows Disable",
     kInHighlightDisabled,
     kHighlight,
     {Resize},
     kHighlight,
     "Disable^",
     0},
    {"re-enabled in Highlight: Normal, no highlight until left and returned",
     kInHighlightDisabled,
     kHighlight,
     {Enable, Move, TickOther, Move},
     kHighlight,
     "Normal^ Normal HighLight^",
     0},

    // The keyboard on the focused button.
    {"space: press shows Pressed, release clicks once",
     kInSelected,
     kSelected,
     {SpaceDown, SpaceUp},
     kSelected,
     "Pressed Selected",
     1},
    {"space under the pointer: release shows HighLightSelect",
     kInHighlightSelected,
     kHighlightSelected,
     {SpaceDown, SpaceUp},
     kHighlightSelected,
     "Pressed HighLightSelect",
     1},
    {"space: a second release without a press clicks no more",
     kInSelected,
     kSelected,
     {SpaceDown, SpaceUp, SpaceUp},
     kSelected,
     "Pressed Selected",
     1},
    {"space: focus lost while held, no Click",
     kInSelected,
     kSelected,
     {SpaceDown, FocusOut, SpaceUp},
     kNormal,
     "Pressed Normal",
     0},
    {"space while disabled: nothing",
     plus(kInSelected, {Disable}),
     kSelected,
     {SpaceDown, SpaceUp},
     kSelected,
     "",
     0},
    {"space pressed while disabled, released enabled: no Click",
     plus(kInSelected, {Disable}),
     kSelected,
     {SpaceDown, Enable, SpaceUp},
     kSelected,
     "Normal",
     0},
    {"space pressed, disabled by the handler meanwhile: no Click",
     kInSelected,
     kSelected,
     {SpaceDown, Disable, SpaceUp},
     kSelected,
     "Pressed Disable",
     0},
    {"Enter clicks once, face kept", kInSelected, kSelected, {EnterKey}, kSelected, "", 1},
    {"Enter while disabled: no Click",
     plus(kInSelected, {Disable}),
     kSelected,
     {EnterKey},
     kSelected,
     "",
     0},

    // Before Initialize.
    {"before Initialize moves do nothing",
     kInUninitialised,
     kUninitialised,
     {Move},
     kUninitialised,
     "",
     0},
    {"before Initialize focus selects and its loss normalises; then nothing ends a highlight",
     kInUninitialised,
     kUninitialised,
     {FocusIn, FocusOut, Move, TickOther, TickForm},
     kHighlight,
     "Selected Normal HighLight^",
     0},
    {"before Initialize a release clicks",
     kInUninitialised,
     kUninitialised,
     {PressL, ReleaseL},
     kUninitialised,
     "Pressed",
     1},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure. It
// has to sit in the same unnamed namespace as Row to be found.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
}  // namespace
// The unnamed namespace is closed around this one function because the lookup searches the enum's
// own namespace and does not look into an unnamed one nested there. The cast is needed since a
// scoped enum has no stream output of its own.
void PrintTo(ButtonState state, std::ostream* os) { *os << "state " << static_cast<int>(state); }
namespace {

class SkinnedButtonMachine : public ::testing::TestWithParam<Row> {};

// Runs one row in two phases, setting up and then triggering, with the recorder cleared in between
// so that only the second phase is judged.
TEST_P(SkinnedButtonMachine, Row) {
  const Row& row = GetParam();
  // The host comes first because the button is built on it; locals are destroyed in reverse order,
  // so the host outlives the button.
  RecordingHost host;
  SkinnedButton button(host);
  for (Step step : row.before) apply(button, step);
  // An assertion and not an expectation: from a wrong starting state the remaining checks would
  // only report follow-up errors.
  ASSERT_EQ(button.state(), row.state_before);
  // Drops the faces painted by the setup steps; the returned text is of no interest here.
  host.takeFaces();
  host.clicks = 0;
  for (Step step : row.trigger) apply(button, step);
  EXPECT_EQ(button.state(), row.state_after);
  EXPECT_EQ(host.takeFaces(), row.faces);
  EXPECT_EQ(host.clicks, row.clicks);
}

// Makes one test of each row and derives its name from the row's text. GoogleTest accepts only
// letters, digits and underscores in such names, so everything else becomes an underscore: the
// first row is "0_move_in_Normal_highlights".
INSTANTIATE_TEST_SUITE_P(Rows, SkinnedButtonMachine, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                           std::string name;
                           // The cast matters because isalnum is undefined for negative values,
                           // which a plain char may hold.
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           // The index keeps names unique even if two texts become equal once
                           // their punctuation is replaced.
                           return std::to_string(info.index) + "_" + name;
                         });

TEST(SkinnedButton, MouseHeldFollowsTheLeftButtonOnly) {
  RecordingHost host;
  SkinnedButton button(host);
  for (Step step : kInSelected) apply(button, step);
  button.mousePressed(MouseButton::Left);
  EXPECT_TRUE(button.mouseHeld());
  // Releasing another button must not end the hold, although a right release can raise a click of
  // its own.
  button.mouseReleased(MouseButton::Right);
  EXPECT_TRUE(button.mouseHeld());
  button.mouseReleased(MouseButton::Left);
  EXPECT_FALSE(button.mouseHeld());
  // Not held: the pointer arriving on the focused button highlights it.
  button.mouseMoved();
  EXPECT_EQ(button.state(), kHighlightSelected);
}

TEST(SkinnedButton, HoverTickAsksWhereThePointerIsOnlyWhenItMatters) {
  RecordingHost host;
  SkinnedButton button(host);
  int asked = 0;
  // Counts how often the button asks for the pointer's position, and always answers that it is
  // elsewhere, which ends a highlight.
  auto locate = [&] {
    ++asked;
    return PointerOver::Other;
  };
  button.enabled();
  button.hoverTick(locate);  // polling off
  button.initialize();
  button.hoverTick(locate);  // Normal: nothing to end
  // Neither tick may have asked: before initialize() ticks are ignored, and in Normal there is no
  // highlight that the answer could end.
  EXPECT_EQ(asked, 0);
  // Now the button is in Highlight, so the next tick has to ask exactly once, and the answer Other
  // takes it back to Normal.
  button.mouseMoved();
  button.hoverTick(locate);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(button.state(), kNormal);
  // A host that cannot tell counts as the form: the highlight ends.
  button.mouseMoved();
  button.hoverTick(nullptr);
  EXPECT_EQ(button.state(), kNormal);
}

TEST(SkinnedButton, ClickHandlerMayChangeTheButton) {
  RecordingHost host;
  SkinnedButton button(host);
  for (Step step : kInHighlight) apply(button, step);
  // The handler changes the button that is calling it, so the button must not go on to paint or
  // change state from what it knew before the click.
  host.on_click = [&] {
    button.setEnabled(false);
    button.setCaption("停止中");
  };
  button.mousePressed(MouseButton::Left);
  // Removes the "Pressed^" of the press, leaving only what the release and its handler paint.
  host.takeFaces();
  button.mouseReleased(MouseButton::Left);
  // The release painted Normal, then the handler disabled the button; nothing after it.
  EXPECT_EQ(host.takeFaces(), "Normal^ Disable^");
  EXPECT_EQ(host.clicks, 1);
  EXPECT_EQ(button.caption(), "停止中");
  // The button is disabled by now, so this release must not reach the handler again and the count
  // stays at 1.
  button.mouseReleased(MouseButton::Left);
  EXPECT_EQ(host.clicks, 1);
}

TEST(SkinnedButton, EveryEnabledReadOrSetRepaintsWithoutChangingTheState) {
  RecordingHost host;
  SkinnedButton button(host);
  for (Step step : kInHighlightSelected) apply(button, step);
  host.takeFaces();
  // Reading Enabled is not passive. The two reads paint Normal twice, the setter paints Disable,
  // and the read after it paints Disable again, which makes the four faces expected below;
  // captionEnabled() adds none.
  EXPECT_TRUE(button.enabled());
  EXPECT_TRUE(button.enabled());
  button.setEnabled(false);
  EXPECT_FALSE(button.enabled());
  EXPECT_FALSE(button.captionEnabled());
  EXPECT_EQ(host.takeFaces(), "Normal Normal Disable Disable");
  EXPECT_EQ(button.state(), kHighlightSelected);
  button.setEnabled(true);
  EXPECT_TRUE(button.captionEnabled());
  // One entry for each of the two setter calls. The list was not cleared after the setup, so this
  // also shows that reads and the setup steps report no property change.
  EXPECT_EQ(host.changed, (std::vector<std::string>{"Enabled", "Enabled"}));
}

TEST(SkinnedButton, GradientOrientationOfState4DependsOnTheWayThere) {
  // Reached from 2 (focus under the pointer): flipped; from 3: not; kept later.
  RecordingHost host;
  SkinnedButton from2(host);
  // Move and then FocusIn: the highlight's flipped gradient is carried over into
  // HighlightSelected.
  for (Step step : plus(kInHighlight, {FocusIn})) apply(from2, step);
  EXPECT_TRUE(from2.gradientFlipped());
  // A later repaint shows another face but keeps the orientation, so Normal comes out flipped as
  // well.
  from2.enabled();
  EXPECT_EQ(host.faces.back(), "Normal^");

  SkinnedButton from3(host);
  // FocusIn and then Move reaches the same state from Selected, where the gradient is not flipped.
  for (Step step : kInHighlightSelected) apply(from3, step);
  EXPECT_FALSE(from3.gradientFlipped());
}

// --- First use ----------------------------------------------------------------

TEST(SkinnedButtonFirstUse, FirstEnabledReadEnablesAndPaintsNormal) {
  RecordingHost host;
  SkinnedButton button(host);
  // enabledFlag() shows the stored value without the effects of enabled(). Using enabled() here
  // would already switch the button on and spoil the checks that follow.
  EXPECT_FALSE(button.enabledFlag());
  EXPECT_EQ(button.firstRun(), 0);
  EXPECT_TRUE(button.enabled());
  // The first read has moved firstRun from 0 to 1. This value decides whether a font colour is
  // accepted, as the next test and the loading tests show.
  EXPECT_EQ(button.firstRun(), 1);
  EXPECT_EQ(host.takeFaces(), "Normal");  // RefreshNormal painted nothing while disabled
  EXPECT_TRUE(button.captionEnabled());
}

TEST(SkinnedButtonFirstUse, FontColourIsBlackUntilTheFirstEnabledRead) {
  RecordingHost host;
  SkinnedButton button(host);
  // Enabling through the setter does not count as the first read, so the colour set next is still
  // replaced by 0, black.
  button.setEnabled(true);
  button.setFontColour(0x000000FF);
  EXPECT_EQ(button.captionColour(), 0u);
  EXPECT_EQ(button.fontColour(), 0u);
  // After this read the very same call is accepted.
  button.enabled();
  button.setFontColour(0x000000FF);
  EXPECT_EQ(button.captionColour(), 0x000000FFu);
  EXPECT_EQ(button.fontColour(), 0x000000FFu);
}

TEST(SkinnedButton, FontColourRefusesValuesThatAreNotColours) {
  RecordingHost host;
  SkinnedButton button(host);
  button.enabled();
  button.setFontColour(0x00123456);
  // Both records are cleared so that only the refused call is measured: it keeps the old colour
  // and reports no change, yet it repaints.
  host.changed.clear();
  host.takeFaces();
  button.setFontColour(0x80000012);
  EXPECT_EQ(button.captionColour(), 0x00123456u);
  EXPECT_TRUE(host.changed.empty());
  EXPECT_EQ(host.takeFaces(), "Normal");  // RefreshNormal all the same
}

// The number passed in is reduced to off or on: 0 reads back as 0, and 7 reads back as 255. In the
// store the two appear as 0 and 1.
TEST(SkinnedButton, VisibleReadsBack0Or255AndStoresAsZeroOrOne) {
  RecordingHost host;
  SkinnedButton button(host);
  button.enabled();
  button.setVisible(0);
  EXPECT_EQ(button.visible(), 0);
  EXPECT_FALSE(button.opaque());
  PropertyStore store;
  button.writeProperties(store, FontDescription{});
  EXPECT_EQ(store.read("Visible", "?"), "0");
  button.setVisible(7);
  EXPECT_EQ(button.visible(), 255);
  // Writes into the same store, which still holds "0" from before. A value equal to its default
  // must therefore remove the old entry and not merely be skipped, or the button would load as
  // invisible.
  button.writeProperties(store, FontDescription{});
  EXPECT_FALSE(store.contains("Visible"));  // 1, its default
  EXPECT_EQ(host.changed, (std::vector<std::string>{"Visible", "Visible"}));
}

// --- Persistence ---------------------------------------------------------------

TEST(SkinnedButtonPersistence, WritesInOrderAndLeavesDefaultsOut) {
  RecordingHost host;
  SkinnedButton button(host);
  // Without this read firstRun would stay 0 and the colour set below would be forced to black.
  button.enabled();
  button.setEnabled(false);
  button.setCaption("終了");
  FontDescription bold;
  bold.weight = 700;
  button.setFont(bold);
  // Stored as a decimal number: 0xC0 is 192, and 192 * 65536 + 192 = 12583104, the text expected
  // below.
  button.setFontColour(0x00C000C0);
  button.setVisible(0);
  PropertyStore store(StoredProperties{{"Visible", "1"}});  // a name already stored keeps its place
  button.writeProperties(store, FontDescription{});
  // Visible leads because the store already held that name; the others follow in the order they
  // are written. FirstRun is 1 here, equal to its default, and so does not appear.
  const StoredProperties expected = {{"Visible", "0"},
                                     {"Enabled", "False"},
                                     {"Caption", "終了"},
                                     {"Font", "ＭＳ Ｐゴシック;9.75;700;0;0;0;128"},
                                     {"FontColour", "12583104"}};
  EXPECT_EQ(store.values(), expected);
}

TEST(SkinnedButtonPersistence, CaptionCommandComesBackAsCommand1) {
  RecordingHost host;
  SkinnedButton button(host);
  button.enabled();
  // The default differs between the two directions: writing leaves out "Command", while reading
  // fills a missing caption with "Command1". A button with exactly this caption therefore does not
  // survive a save and load unchanged.
  button.setCaption("Command");
  PropertyStore store;
  button.writeProperties(store, FontDescription{});
  EXPECT_TRUE(store.values().empty());  // every value equals its default

  SkinnedButton loaded(host);
  loaded.readProperties(store, FontDescription{});
  EXPECT_EQ(loaded.caption(), "Command1");
  // With an empty store every property takes its reading default: enabled, and firstRun at 1, so
  // this button accepts font colours without a first read.
  EXPECT_TRUE(loaded.enabledFlag());
  EXPECT_EQ(loaded.firstRun(), 1);
}

TEST(SkinnedButtonPersistence, RoundTripOfEveryProperty) {
  RecordingHost host;
  SkinnedButton button(host);
  button.enabled();
  button.setEnabled(false);
  button.setCaption("ｽｷｬﾝ開始");
  FontDescription font;
  font.family = "IPAPGothic";
  font.points = 12;
  font.italic = true;
  button.setFont(font);
  button.setEnabled(true);
  button.setFontColour(0x00FF0000);
  button.setEnabled(false);
  PropertyStore store;
  button.writeProperties(store, FontDescription{});

  SkinnedButton loaded(host);
  loaded.readProperties(store, FontDescription{});
  // Looks at the flag directly, because enabled() would also repaint.
  EXPECT_FALSE(loaded.enabledFlag());
  EXPECT_EQ(loaded.caption(), "ｽｷｬﾝ開始");
  EXPECT_EQ(loaded.font(), font);
  // The colour can only come back because FirstRun, left out of the store, loads as 1; a loaded 0
  // would force black.
  EXPECT_EQ(loaded.captionColour(), 0x00FF0000u);
  EXPECT_TRUE(loaded.opaque());
}

TEST(SkinnedButtonPersistence, AbsentFontIsTheAmbientFont) {
  RecordingHost host;
  SkinnedButton button(host);
  FontDescription ambient;
  ambient.family = "IPAPGothic";
  ambient.points = 11;
  // The ambient font is the default for a missing entry, so a button saved without a font takes on
  // whatever font surrounds it when it is loaded.
  button.readProperties(PropertyStore{}, ambient);
  EXPECT_EQ(button.font(), ambient);
  PropertyStore store;
  button.writeProperties(store, ambient);
  // Writing compares with the same ambient font, finds no difference and stores nothing, which
  // keeps the button following its surroundings.
  EXPECT_FALSE(store.contains("Font"));
}

TEST(SkinnedButtonPersistence, UnconvertibleValuesLeaveThePropertyAsItWas) {
  RecordingHost host;
  FontDescription design;
  design.family = "Design Face";
  // A font unlike both the stored text and the ambient one. Only with this can the test tell a
  // property that kept its value from one that fell back to a default.
  SkinnedButton fresh(host, design);
  fresh.readProperties(PropertyStore({{"Enabled", "perhaps"},
                                      {"Font", "no font"},
                                      {"FirstRun", "300"},
                                      {"FontColour", "red"},
                                      {"Visible", "2"}}),
                       FontDescription{});
  // An entry that is present but cannot be converted is treated differently from a missing one: a
  // missing Enabled would have loaded as true, whereas "perhaps" leaves the false of a fresh
  // button.
  EXPECT_FALSE(fresh.enabledFlag());  // was false
  EXPECT_EQ(fresh.font().family, "Design Face");
  // A missing FirstRun would have loaded as 1, so the 0 shows that "300" was refused and the old
  // value kept.
  EXPECT_EQ(fresh.firstRun(), 0);
  EXPECT_EQ(fresh.captionColour(), 0u);
  EXPECT_TRUE(fresh.opaque());
  EXPECT_EQ(fresh.caption(), "Command1");  // absent: its default
}

TEST(SkinnedButtonPersistence, ReadingPaintsNormalWhenEnabledOnly) {
  RecordingHost host;
  SkinnedButton enabled(host);
  // Enabled is absent and loads as true, so loading paints Normal once. FirstRun is given as 0 to
  // show that it overrides the stored colour 255.
  enabled.readProperties(PropertyStore({{"FontColour", "255"}, {"FirstRun", "0"}}),
                         FontDescription{});
  EXPECT_EQ(host.takeFaces(), "Normal");
  EXPECT_EQ(enabled.captionColour(), 0u);  // FirstRun 0 forces black

  SkinnedButton disabled(host);
  // "0" converts to false just as "False" does. A disabled button paints nothing on loading, not
  // even its Disable face.
  disabled.readProperties(PropertyStore(StoredProperties{{"Enabled", "0"}}), FontDescription{});
  EXPECT_EQ(host.takeFaces(), "");
}

}  // namespace
}  // namespace rindova

#include "platform/window_services.h"

#include <cstdio>
#include <cstdlib>

namespace rindova {
namespace {

// A control asked for under the wrong kind is a fault of the program, not of
// its input: stop loudly rather than act on the wrong control.
template <typename T>
T& as(Control& control, std::string_view name) {
  if (auto* typed = dynamic_cast<T*>(&control)) return *typed;
  std::fprintf(stderr, "rindova: control %.*s is not of the kind asked for\n",
               static_cast<int>(name.size()), name.data());
  std::abort();
}

}  // namespace

std::optional<CheckValue> checkValueFromNumber(std::int64_t number) {
  switch (number) {
    case 0:
      return CheckValue::Unticked;
    case 1:
      return CheckValue::Ticked;
    case 2:
      return CheckValue::Greyed;
    default:
      return std::nullopt;
  }
}

int checkValueNumber(CheckValue value) { return static_cast<int>(value); }

CheckBox& Window::checkBox(std::string_view name, int index) {
  return as<CheckBox>(control(name, index), name);
}
TextBox& Window::textBox(std::string_view name) { return as<TextBox>(control(name), name); }
Label& Window::label(std::string_view name) { return as<Label>(control(name), name); }
ScrollBar& Window::scrollBar(std::string_view name) { return as<ScrollBar>(control(name), name); }
PictureHolder& Window::picture(std::string_view name, int index) {
  return as<PictureHolder>(control(name, index), name);
}
Timer& Window::timer(std::string_view name) { return as<Timer>(control(name), name); }
Command& Window::command(std::string_view name) { return as<Command>(control(name), name); }

}  // namespace rindova

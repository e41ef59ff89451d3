#pragma once

// The main window's design: every control with its place, size, caption and
// stored properties, built once and used by every backend.

#include <string_view>

#include "platform/window_services.h"

namespace rindova {

// The address the link label shows and opens.
inline constexpr std::string_view kMakerUrl = "https://rindova.example.org/";

const WindowDesign& mainWindowDesign();

}  // namespace rindova

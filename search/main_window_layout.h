#pragma once

// The main window's design: every control with its place, size, caption and
// stored properties, built once and used by every backend.

#include <string_view>

#include "platform/window_services.h"

namespace rindova {

// The address the link label shows and opens.
inline constexpr std::string_view kMakerUrl = "https://rindova.example.org/";

// The face every window asks for; the Qt backend substitutes an installed
// Japanese face for it.
inline constexpr std::string_view kWindowFont = "ＭＳ Ｐゴシック";

inline constexpr int kCellCount = 98;
inline constexpr int kCellsPerRow = 14;

const WindowDesign& mainWindowDesign();

}  // namespace rindova

#pragma once

// The face every window asks for; the Qt backend substitutes an installed
// Japanese face for it.

#include <string_view>

namespace rindova {

inline constexpr std::string_view kWindowFont = "ＭＳ Ｐゴシック";

}  // namespace rindova

#pragma once

// The five picture types a scan looks for, in the order of their type boxes
// (PCheck(0..4)) and of their settings keys (PIC0..PIC4): the one list that
// the file filter, the main window's layout, the criteria settings and the
// window's control handles read.  (The picture loader tells a file's kind by
// its content instead, so a ".jpg" holding a BMP shows as that BMP.)

#include <array>
#include <cstddef>
#include <string_view>

namespace rindova {

struct PictureType {
  // The type box's caption, which is also the ending, in any case, of the
  // names of this type: the last three characters, no dot required.
  std::string_view caption;
  // A longer ending names of this type may have instead ("JPEG"), or empty.
  std::string_view long_ending;
};

inline constexpr std::array<PictureType, 5> kPictureTypes = {{
    {"BMP", ""},
    {"JPG", "JPEG"},
    {"GIF", ""},
    {"ICO", ""},
    {"WMF", ""},
}};

inline constexpr int kPictureTypeCount = static_cast<int>(kPictureTypes.size());

}  // namespace rindova

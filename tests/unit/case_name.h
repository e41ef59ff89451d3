#pragma once

// Names for the rows of parameterised tables, made from what the row holds,
// so that a failure and ctest's history name the row, the same in every
// build.  GoogleTest allows letters, digits and '_': a letter or digit
// stays, the usual punctuation becomes a word, '/' and the rest of ASCII a
// separator, any other byte its two hex digits ("写" is E5_86_99).

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace rindova::testing {

inline std::string caseName(std::string_view text) {
  std::string name;
  const auto separate = [&name] {
    if (!name.empty() && name.back() != '_') name += '_';
  };
  const auto word = [&](const char* w) {
    separate();
    name += w;
    separate();
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(byte));
      word(hex);
    } else if (std::isalnum(byte)) {
      name += c;
    } else if (c == '.') {
      word("dot");
    } else if (c == ',') {
      word("comma");
    } else if (c == '-') {
      word("minus");
    } else if (c == '+') {
      word("plus");
    } else if (c == ' ') {
      word("blank");
    } else {
      separate();
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

}  // namespace rindova::testing

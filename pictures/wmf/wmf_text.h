#pragma once

// The text of a metafile's text records, in the code page of the font's
// character set.  Shift_JIS (128) uses CP932, the Windows variant, through
// iconv.  The default and OEM character sets stand for the system's code
// pages, which are CP932 on the systems the files come from.  Sequences a
// code page cannot decode become U+30FB (double-byte pages) or the byte's
// Latin-1 character (single-byte pages).

#include <QByteArrayView>
#include <QString>
#include <map>
#include <vector>

namespace rindova::qt::wmf {

// One character of the text: its Unicode text and the bytes it came from.
struct TextUnit {
  QString text;
  int first_byte = 0;
  int byte_count = 0;
};

// Decodes text bytes; keeps one iconv descriptor per code page it meets.
// Not thread-safe: one decoder per player.
class TextDecoder {
 public:
  TextDecoder() = default;
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  std::vector<TextUnit> units(QByteArrayView bytes, int charset);
  QString decode(QByteArrayView bytes, int charset);

 private:
  void* descriptor(const char* code_page);
  std::map<const char*, void*> descriptors_;
};

}  // namespace rindova::qt::wmf

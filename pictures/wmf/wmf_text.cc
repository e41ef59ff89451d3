/*
 * Turns the bytes of a text record into Unicode one character at a time, keeping with each
 * character the bytes it came from so that per-byte spacing can be matched to it. The charset
 * number picks a code page, which decides both the iconv converter and which bytes start a
 * two-byte character. Converters are opened on first use and kept until the decoder is destroyed;
 * decode joins the texts that units returns.
 */
#include "pictures/wmf/wmf_text.h"

#include <iconv.h>

#include <cstring>

namespace rindova::qt::wmf {

namespace {

struct CodePage {
  const char* name;
  bool double_byte;
};

CodePage codePage(int charset) {
  switch (charset) {
    case 1:    // DEFAULT_CHARSET
    case 128:  // SHIFTJIS_CHARSET
    case 255:  // OEM_CHARSET
      return {"CP932", true};
    case 2:
      return {"ISO-8859-1", false};  // SYMBOL_CHARSET: bytes are the glyphs
    case 77:
      return {"MACINTOSH", false};
    case 129:
      return {"CP949", true};
    case 134:
      return {"CP936", true};
    case 136:
      return {"CP950", true};
    case 161:
      return {"CP1253", false};
    case 162:
      return {"CP1254", false};
    case 163:
      return {"CP1258", false};
    case 177:
      return {"CP1255", false};
    case 178:
      return {"CP1256", false};
    case 186:
      return {"CP1257", false};
    case 204:
      return {"CP1251", false};
    case 222:
      return {"CP874", false};
    case 238:
      return {"CP1250", false};
    default:
      return {"CP1252", false};
  }
}

bool isLeadByte(const CodePage& page, unsigned char b) {
  if (!page.double_byte) return false;
  // CP932 has single-byte characters between its two lead ranges, so 0xB1 stands alone there but
  // starts a pair in the other double-byte pages.
  if (std::strcmp(page.name, "CP932") == 0)
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

constexpr char16_t kUndecodable = u'\u30FB';

}  // namespace

TextDecoder::~TextDecoder() {
  for (auto& [name, cd] : descriptors_)
    if (cd != nullptr) iconv_close(static_cast<iconv_t>(cd));
}

// A failed open is stored as null too, so an unsupported code page costs one iconv_open and later
// calls get the null back. The map compares pointers, not characters, so the key must stay valid
// as long as the decoder, as the literals from codePage do.
void* TextDecoder::descriptor(const char* code_page) {
  auto it = descriptors_.find(code_page);
  if (it != descriptors_.end()) return it->second;
  iconv_t cd = iconv_open("UTF-16LE", code_page);
  void* stored = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : static_cast<void*>(cd);
  descriptors_[code_page] = stored;
  return stored;
}

std::vector<TextUnit> TextDecoder::units(QByteArrayView bytes, int charset) {
  const CodePage page = codePage(charset);
  void* cd = descriptor(page.name);
  std::vector<TextUnit> out;
  out.reserve(static_cast<size_t>(bytes.size()));
  qsizetype i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A lead byte that ends the text has no partner and is taken alone.
    const int length = isLeadByte(page, b) && i + 1 < bytes.size() ? 2 : 1;
    TextUnit unit;
    unit.first_byte = static_cast<int>(i);
    unit.byte_count = length;
    if (b < 0x80 && !page.double_byte) {
      unit.text = QChar(b);
    } else if (cd != nullptr) {
      char in[2] = {bytes[i], length == 2 ? bytes[i + 1] : '\0'};
      char16_t converted[4] = {};
      char* in_ptr = in;
      size_t in_left = static_cast<size_t>(length);
      char* out_ptr = reinterpret_cast<char*>(converted);
      size_t out_left = sizeof(converted);
      // Every character of a page shares this descriptor, so it is put back in its initial state
      // first; otherwise a failed conversion could affect the next one.
      iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
      const size_t r = iconv(static_cast<iconv_t>(cd), &in_ptr, &in_left, &out_ptr, &out_left);
      const qsizetype produced = static_cast<qsizetype>((sizeof(converted) - out_left) / 2);
      // Input left over or no output counts as a failure, just like an error return.
      if (r == static_cast<size_t>(-1) || in_left != 0 || produced == 0)
        unit.text =
            length == 1 && !page.double_byte ? QString(QChar(b)) : QString(QChar(kUndecodable));
      else
        unit.text = QString::fromUtf16(converted, produced);
    } else {
      unit.text = QChar(b);
    }
    out.push_back(std::move(unit));
    i += length;
  }
  return out;
}

QString TextDecoder::decode(QByteArrayView bytes, int charset) {
  QString text;
  for (const TextUnit& unit : units(bytes, charset)) text += unit.text;
  return text;
}

}  // namespace rindova::qt::wmf

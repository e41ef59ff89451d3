/*
 * Checks the headers and then cuts the bytes after them into records. readWmfHeader() yields the
 * offset at which a WmfRecordReader starts, and next() hands out views, so the file's bytes must
 * outlive the records.
 */
#include "pictures/wmf/wmf_reader.h"

#include "pictures/little_endian.h"
#include "pictures/wmf/wmf_limits.h"
#include "pictures/wmf/wmf_records.h"

namespace rindova::qt::wmf {

namespace {

constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kHeaderSize = 18;

}  // namespace

std::optional<WmfHeader> readWmfHeader(QByteArrayView bytes) {
  WmfHeader header;
  qsizetype at = 0;
  if (bytes.size() >= 4 && u32At(bytes, 0) == kPlaceableKey) {
    if (bytes.size() < kPlaceableSize) return std::nullopt;
    header.placeable = true;
    header.left = i16At(bytes, 6);
    header.top = i16At(bytes, 8);
    header.right = i16At(bytes, 10);
    header.bottom = i16At(bytes, 12);
    header.inch = u16At(bytes, 14);
    at = kPlaceableSize;
  }
  // Without a placeable header `at` is still 0, so both kinds of file share the checks below.
  if (bytes.size() - at < kHeaderSize) return std::nullopt;
  const std::uint16_t type = u16At(bytes, at);
  const std::uint16_t header_words = u16At(bytes, at + 2);
  const std::uint16_t version = u16At(bytes, at + 4);
  // The header gives its own size in words: 9 words are the 18 bytes of kHeaderSize.
  if ((type != 1 && type != 2) || header_words != 9 || (version != 0x0100 && version != 0x0300))
    return std::nullopt;
  header.object_count = u16At(bytes, at + 10);
  header.first_record = at + kHeaderSize;
  return header;
}

std::int16_t WmfRecord::i16(qsizetype word) const {
  return has(word + 1) ? i16At(params_, word * 2) : 0;
}

std::uint16_t WmfRecord::u16(qsizetype word) const {
  return has(word + 1) ? u16At(params_, word * 2) : 0;
}

std::uint32_t WmfRecord::u32(qsizetype word) const {
  return has(word + 2) ? u32At(params_, word * 2) : 0;
}

QByteArrayView WmfRecord::bytesFrom(qsizetype word) const {
  if (word < 0 || word * 2 >= params_.size()) return {};
  return params_.sliced(word * 2);
}

bool WmfRecordReader::next(WmfRecord& record) {
  if (ended_) return false;
  const qsizetype left = bytes_.size() - offset_;
  // Six bytes are the smallest record: a 32-bit size and a 16-bit function.
  if (count_ >= kMaxRecords || left < 6) {
    ended_ = true;
    return false;
  }
  const std::uint32_t size_words = u32At(bytes_, offset_);
  const std::uint16_t function = u16At(bytes_, offset_ + 4);
  // Compared in words, before doubling, so a huge size cannot overflow. A size under 3 would not
  // even cover the record's own head.
  if (function == kEof || size_words < 3 || size_words > static_cast<std::uint64_t>(left) / 2) {
    ended_ = true;
    return false;
  }
  const qsizetype size = static_cast<qsizetype>(size_words) * 2;
  // The size counts the head too: 5 words are 10 bytes, of which 4 are parameters.
  record = WmfRecord(function, bytes_.sliced(offset_ + 6, size - 6));
  offset_ += size;
  ++count_;
  return true;
}

}  // namespace rindova::qt::wmf

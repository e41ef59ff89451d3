#pragma once

// Bounded reading of a Windows Metafile: its headers and its records, each
// a view into the file's bytes.  Nothing here allocates per record, and no
// read goes past the record it belongs to.

#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace rindova::qt::wmf {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

struct WmfHeader {
  bool placeable = false;
  // Placeable files: the picture's frame in logical units and the logical
  // units per inch.
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int inch = 0;
  // Size of the object table (at most 65535 by the format).
  int object_count = 0;
  // Offset of the first record.
  qsizetype first_record = 0;
};

// The headers at the start of `bytes`; nullopt when they are missing, short
// or not a metafile's.
std::optional<WmfHeader> readWmfHeader(QByteArrayView bytes);

// One record: its function and its parameters, 16-bit words.  Reads outside
// the parameters give 0; callers check has() first where a short record
// must be skipped.
class WmfRecord {
 public:
  WmfRecord() = default;
  WmfRecord(std::uint16_t function, QByteArrayView params) : function_(function), params_(params) {}

  std::uint16_t function() const { return function_; }
  qsizetype words() const { return params_.size() / 2; }
  bool has(qsizetype words) const { return words >= 0 && this->words() >= words; }
  std::int16_t i16(qsizetype word) const;
  std::uint16_t u16(qsizetype word) const;
  // The 32-bit value in words `word` and `word` + 1 (low word first).
  std::uint32_t u32(qsizetype word) const;
  // Parameter bytes from `word` on (empty past the end).
  QByteArrayView bytesFrom(qsizetype word) const;
  QByteArrayView bytes() const { return params_; }

 private:
  std::uint16_t function_ = 0;
  QByteArrayView params_;
};

// The records after the headers, in order.  Ends at the EOF record, at a
// record whose size is under 3 words or runs past the end of the file, and
// after kMaxRecords records.
class WmfRecordReader {
 public:
  WmfRecordReader(QByteArrayView bytes, qsizetype first_record)
      : bytes_(bytes), offset_(first_record) {}

  // The next record; false at the end.
  bool next(WmfRecord& record);

 private:
  QByteArrayView bytes_;
  qsizetype offset_;
  std::int64_t count_ = 0;
  bool ended_ = false;
};

}  // namespace rindova::qt::wmf

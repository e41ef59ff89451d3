#pragma once

// Little-endian fields of the Windows file formats (BMP headers, metafile
// records), read at a byte offset the caller has checked lies inside.

#include <QByteArrayView>
#include <QtEndian>
#include <cstdint>

namespace rindova::qt {

inline std::uint16_t u16At(QByteArrayView b, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(b.data() + at);
}
inline std::int16_t i16At(QByteArrayView b, qsizetype at) {
  return qFromLittleEndian<std::int16_t>(b.data() + at);
}
inline std::uint32_t u32At(QByteArrayView b, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(b.data() + at);
}
inline std::int32_t i32At(QByteArrayView b, qsizetype at) {
  return qFromLittleEndian<std::int32_t>(b.data() + at);
}

}  // namespace rindova::qt

/*
 * Pads short colour tables to suit the pixel depth, leaving other formats alone.
 */
#include "pictures/colour_table.h"

namespace rindova::qt {

QImage withFullColourTable(QImage image) {
  int full = 0;
  switch (image.format()) {
    case QImage::Format_Indexed8:
      full = 256;
      break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      full = 2;
      break;
    default:
      return image;
  }
  // A table of 200 colours grows to 256.
  if (image.colorCount() < full) image.setColorCount(full);
  return image;
}

}  // namespace rindova::qt

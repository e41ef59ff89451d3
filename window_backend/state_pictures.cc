#include "window_backend/state_pictures.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "controls/button_face.h"
#include "window_backend/resources_init.h"

namespace rindova::qt {

const QImagePicture& statePicture(ButtonFace face, double pixel_ratio) {
  static const auto pictures = [] {
    initResources();
    std::array<std::unique_ptr<QImagePicture>, 12> loaded;
    for (int i = 0; i < 12; ++i) {
      const auto name = faceName(static_cast<ButtonFace>(i % 6));
      QImage image(QStringLiteral(":/rindova/state/") +
                   QString::fromUtf8(name.data(), static_cast<int>(name.size())) +
                   (i < 6 ? QStringLiteral(".bmp") : QStringLiteral("@2x.bmp")));
      // A source of pixels: the "@2x" name must not make it a logical image.
      image.setDevicePixelRatio(1);
      loaded[i] = std::make_unique<QImagePicture>(image.convertToFormat(QImage::Format_RGB32));
    }
    return loaded;
  }();
  return *pictures[static_cast<int>(face) + (pixel_ratio > 1.0 ? 6 : 0)];
}

namespace {

// The share of `frame` in `pixel` when the pixel is a blend of the frame and
// `drawn_on` in one share for every channel (within the rounding of a
// channel), or a negative value.
double frameShare(QRgb pixel, QRgb frame, QRgb drawn_on) {
  const int parts[3][3] = {{qRed(pixel), qRed(frame), qRed(drawn_on)},
                           {qGreen(pixel), qGreen(frame), qGreen(drawn_on)},
                           {qBlue(pixel), qBlue(frame), qBlue(drawn_on)}};
  int widest = 0;
  for (int c = 1; c < 3; ++c)
    if (std::abs(parts[c][1] - parts[c][2]) > std::abs(parts[widest][1] - parts[widest][2]))
      widest = c;
  const int span = parts[widest][1] - parts[widest][2];
  if (span == 0) return -1;
  const double share = static_cast<double>(parts[widest][0] - parts[widest][2]) / span;
  if (share <= 0 || share >= 1) return -1;
  for (const auto& p : parts)
    if (std::abs(p[2] + share * (p[1] - p[2]) - p[0]) > 1.0) return -1;
  return share;
}

}  // namespace

QImage onBackground(const QImage& picture, QRgb background) {
  const QRgb drawn_on = toQRgb(kButtonBackground);
  QImage out = picture.convertToFormat(QImage::Format_RGB32);
  if ((background & 0xFFFFFF) == (drawn_on & 0xFFFFFF) || out.isNull()) return out;
  const int w = out.width();
  const int h = out.height();
  const int scale = std::max(1, w / 64);
  // The frame's colour: the first pixel down the middle column that is not
  // the drawn-for colour.
  QRgb frame = drawn_on;
  for (int y = 0; y < h && (frame & 0xFFFFFF) == (drawn_on & 0xFFFFFF); ++y)
    frame = out.pixel(w / 2, y);
  // The ring and the corner blends lie within three pixels of the design
  // from the edge (the pressed face's frame is set in by one).
  const int band = 3 * scale;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (std::min({x, y, w - 1 - x, h - 1 - y}) >= band) continue;
      const QRgb p = out.pixel(x, y);
      if ((p & 0xFFFFFF) == (drawn_on & 0xFFFFFF)) {
        out.setPixel(x, y, background | 0xFF000000);
        continue;
      }
      const double share = frameShare(p, frame, drawn_on);
      if (share < 0) continue;
      auto mixed = [share](int f, int b) {
        return static_cast<int>(std::lround(share * f + (1 - share) * b));
      };
      out.setPixel(
          x, y,
          qRgb(mixed(qRed(frame), qRed(background)), mixed(qGreen(frame), qGreen(background)),
               mixed(qBlue(frame), qBlue(background))));
    }
  return out;
}

const QImagePicture& statePicture(ButtonFace face, double pixel_ratio, QRgb background) {
  static std::map<std::tuple<int, bool, QRgb>, std::unique_ptr<QImagePicture>> made;
  const auto key =
      std::make_tuple(static_cast<int>(face), pixel_ratio > 1.0, background | 0xFF000000);
  auto& picture = made[key];
  if (!picture)
    picture = std::make_unique<QImagePicture>(
        onBackground(statePicture(face, pixel_ratio).image(), background));
  return *picture;
}

}  // namespace rindova::qt

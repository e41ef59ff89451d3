/*
 * Builds fonts for windows whose layouts name a family, backing each name with one shared list of
 * Japanese faces collected in the constructor.
 */
#include "window_backend/window_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <cmath>

#include "window_backend/qt_conversions.h"

namespace rindova::qt {
namespace {

constexpr const char* kPreferredFace = "IPAPGothic";
constexpr double kTwipsPerPoint = 20.0;

}  // namespace

WindowFonts::WindowFonts() {
  // Goes in first without checking that it is installed, so the list is never empty and fontFor
  // can take its front for an empty family name.
  japanese_ << QString::fromLatin1(kPreferredFace);
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese))
    if (!japanese_.contains(family)) japanese_ << family;
}

void WindowFonts::substitute(std::string_view family) {
  const QString name = toQString(family);
  if (!name.isEmpty() && registered_.insert(name).second)
    QFont::insertSubstitutions(name, japanese_);
}

QFont WindowFonts::fontFor(std::string_view family, double points) {
  substitute(family);
  const QString name = toQString(family);
  QFont font(name.isEmpty() ? japanese_.front() : name);
  // 9 points are 180 twips, 12 pixels at 15 twips each; a result of 0 or less becomes 13, since Qt
  // needs a positive pixel size.
  const int pixels = static_cast<int>(std::lround(points * kTwipsPerPoint / kTwipsPerPixel));
  font.setPixelSize(pixels > 0 ? pixels : 13);
  return font;
}

QFont WindowFonts::dialogFont() const {
  QFont font = QApplication::font();
  font.setFamilies(japanese_);
  return font;
}

}  // namespace rindova::qt

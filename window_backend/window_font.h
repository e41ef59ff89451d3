#pragma once

// The windows' font.  The layouts ask for a family that Linux does not have
// and that fontconfig has no alias for, so the family is registered once as
// a Qt font substitution: IPAPGothic (metric-compatible with it), then every
// other installed face that covers Japanese.

#include <QFont>
#include <QStringList>
#include <set>
#include <string_view>

namespace rindova::qt {

class WindowFonts {
 public:
  // Collects the installed Japanese faces (needs a QGuiApplication).
  WindowFonts();

  // Registers the substitution for `family` (once).
  void substitute(std::string_view family);

  // The font of a window asking for `family` at `points`: its pixel size is
  // the point size at the layout's scale (20 twips a point, 15 twips a
  // pixel), so text fits the layout whatever the screen's dpi.
  QFont fontFor(std::string_view family, double points);

  // The font of Qt's own dialogs over the windows: the application's size in
  // the windows' proportional Japanese face, not fontconfig's default (on a
  // plain Debian a fixed-pitch one).
  QFont dialogFont() const;

  const QStringList& japaneseFaces() const { return japanese_; }

 private:
  QStringList japanese_;
  std::set<QString> registered_;
};

}  // namespace rindova::qt

/*
 * Loads qtbase_ja from Qt's translations directory into a translator owned by the application; one
 * that fails to load is deleted at once.
 */
#include "window_backend/qt_translation.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace rindova::qt {

bool installQtTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace rindova::qt

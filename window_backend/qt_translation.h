#pragma once

// Qt's own texts (the buttons and labels of its dialogs) in the windows'
// language, Japanese, from the translation Qt ships (qtbase_ja.qm), whatever
// the user's locale: every caption of the windows is Japanese.

#include <QCoreApplication>

namespace rindova::qt {

// Installs the translation on the application; false when it is not found
// (Qt's texts then stay English).
bool installQtTranslation(QCoreApplication& app);

}  // namespace rindova::qt

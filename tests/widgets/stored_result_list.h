#pragma once

// A result list stored before the window starts, as a finished scan leaves
// it: the start-up reload then shows these paths on page 1.

#include <QFile>
#include <QString>
#include <string>
#include <vector>

#include "core/result_list_file.h"

namespace rindova::test {

// Writes Rindova.pth into `app_folder`, one record per path in order.
// False when the file cannot be written.
inline bool storeResultList(const QString& app_folder, const std::vector<std::string>& paths) {
  std::string records;
  for (const std::string& path : paths) records += recordText(path);
  QFile list(app_folder + QStringLiteral("/Rindova.pth"));
  if (!list.open(QIODevice::WriteOnly)) return false;
  return list.write(records.data(), static_cast<qint64>(records.size())) ==
         static_cast<qint64>(records.size());
}

}  // namespace rindova::test

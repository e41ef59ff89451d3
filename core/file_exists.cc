/*
 * Existence here means readability: a file that cannot be opened gives false.
 */
#include "core/file_exists.h"

namespace rindova {

bool FileExists(FileServices& files, std::string_view path) {
  if (!path.empty() && path.back() == kSeparator) path.remove_suffix(1);
  return files.canOpenForReading(path);
}

}  // namespace rindova

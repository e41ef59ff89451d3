#include "platform/file_services.h"

namespace rindova {

// Formed anew at each call from the application folder; for a program in "/"
// the name holds a doubled separator, which the file system reads as one.
std::string settingsFilePath(const FileServices& files) {
  return files.applicationFolder() + kSeparator + "Rindova.ini";
}

std::string resultListPath(const FileServices& files) {
  return files.applicationFolder() + kSeparator + "Rindova.pth";
}

std::string longPathListPath(const FileServices& files) {
  return files.applicationFolder() + kSeparator + "Rindova.lpth";
}

}  // namespace rindova

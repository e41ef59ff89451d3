#include "shell/settings_file.h"

#include "platform/profile_file.h"
#include "platform/text_codec.h"

namespace rindova {

namespace {

// Room for any Linux path (PATH_MAX with its NUL): a stored search or
// destination folder comes back whole, so the next start scans and copies
// where the last one did.
constexpr std::size_t kReceiveBufferBytes = 4096;
constexpr std::size_t kNameBufferBytes = 128;

std::string_view upToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// A name held in a fixed buffer: the NUL after it takes the last byte.
std::string_view storedName(std::string_view name) {
  name = upToNul(name);
  return name.substr(0, utf8CutLength(name, kNameBufferBytes - 1));
}

}  // namespace

std::string ReadIni(FileServices& files, std::string_view section, std::string_view key,
                    std::string_view file) {
  const std::string received =
      getPrivateProfileString(files, upToNul(section), upToNul(key), "", kReceiveBufferBytes, file);
  return std::string(upToNul(received));
}

bool WriteIni(FileServices& files, std::string_view section, std::string_view key,
              std::string_view value, std::string_view file) {
  return writePrivateProfileString(files, storedName(section), storedName(key), upToNul(value),
                                   file);
}

bool WriteIniKeys(FileServices& files, std::string_view section,
                  const std::vector<IniEntry>& entries, std::string_view file) {
  std::vector<ProfileEntry> stored;
  stored.reserve(entries.size());
  for (const IniEntry& entry : entries)
    stored.push_back({storedName(entry.key), upToNul(entry.value)});
  return writePrivateProfileStrings(files, storedName(section), stored, file);
}

}  // namespace rindova

/*
 * Works out a default destination folder for copies from the two program folders, the environment
 * and the user-dirs text. chooseDefaultCopyFolder finds home and the configuration folder, reads
 * the settings through smallFileText and hands the text to picturesFolderSetIn, which has
 * assignedValue parse each line and then expands the result against home. An empty string stands
 * for "no folder" between these steps, so an unreadable file and a missing setting both end in the
 * fallback to home. Only the final choice looks at whether the pictures folder exists; the parsing
 * works on text alone.
 */
#include "platform/posix/pictures_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/file_services.h"
#include "platform/posix/application_folder.h"

namespace rindova {

namespace {

constexpr std::string_view kPicturesKey = "XDG_PICTURES_DIR";
constexpr std::string_view kHome = "$HOME";

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == kSeparator; }

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The value assigned on one line of the file, or nullopt when the line
// assigns no pictures folder.  A quoted value ends at the closing quote, a
// backslash taking the next character as it is; a bare one at a blank.
std::optional<std::string> assignedValue(std::string_view line) {
  line = withoutLeadingBlanks(line);
  if (line.substr(0, kPicturesKey.size()) != kPicturesKey) return std::nullopt;
  line = withoutLeadingBlanks(line.substr(kPicturesKey.size()));
  // Also turns away longer keys that merely begin with this one: XDG_PICTURES_DIR2=x leaves "2=x"
  // here.
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = withoutLeadingBlanks(line.substr(1));
  std::string value;
  if (!line.empty() && line.front() == '"') {
    for (std::size_t i = 1;; ++i) {
      if (i >= line.size()) return std::nullopt;  // no closing quote
      if (line[i] == '"') return value;
      // Stepping past the backslash keeps an escaped quote from ending the value: a\"b gives a"b.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
  }
  const std::size_t end = line.find_first_of(" \t");
  return std::string(line.substr(0, end));
}

std::string withoutFinalSeparators(std::string path) {
  while (path.size() > 1 && path.back() == kSeparator) path.pop_back();
  return path;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The bytes of a small file, "" when it cannot be read.
std::string smallFileText(const std::string& path) {
  constexpr std::size_t kLimit = 1 << 16;
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; the fstat below
  // then leaves anything but a regular file unread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "";
  std::string text(kLimit, '\0');
  std::size_t done = 0;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    for (ssize_t n; done < kLimit && (n = ::read(fd, text.data() + done, kLimit - done)) > 0;)
      done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  return text;
}

}  // namespace

std::string picturesFolderSetIn(std::string_view user_dirs, std::string_view home) {
  std::optional<std::string> value;
  while (!user_dirs.empty()) {
    const std::size_t end = user_dirs.find('\n');
    std::string_view line = user_dirs.substr(0, end);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, nothing would be
    // removed and the loop would not end.
    user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty assignment counts too: it replaces an earlier folder, and the result is "".
    if (auto assigned = assignedValue(line)) value = std::move(assigned);
  }
  if (!value) return "";
  if (isAbsolute(*value)) return *value;
  const std::string_view text = *value;
  if (text.substr(0, kHome.size()) != kHome || !isAbsolute(home)) return "";
  const std::string_view rest = text.substr(kHome.size());
  if (!rest.empty() && rest.front() != kSeparator) return "";  // $HOMEWORK is no folder of home
  std::string base = withoutFinalSeparators(std::string(home));
  // With home "/" and rest "/Pictures", keeping the base would give "//Pictures"; a plain $HOME
  // still gives "/".
  if (base == "/" && !rest.empty()) base.clear();
  return base + std::string(rest);
}

std::string chooseDefaultCopyFolder(const std::string& application_folder,
                                    const std::string& executable_folder) {
  if (application_folder == executable_folder) return application_folder;
  const std::string home = homeFolder();
  if (!isAbsolute(home)) return application_folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is treated as if it were unset.
  const std::string config_home = config != nullptr && isAbsolute(config)
                                      ? std::string(config)
                                      : withoutFinalSeparators(home) + "/.config";
  const std::string pictures =
      picturesFolderSetIn(smallFileText(config_home + "/user-dirs.dirs"), home);
  if (!pictures.empty() && isFolder(pictures)) return withoutFinalSeparators(pictures);
  return withoutFinalSeparators(home);
}

}  // namespace rindova

#include "platform/profile_file.h"

#include <vector>

#include "platform/file_services.h"
#include "platform/text_codec.h"

namespace rindova {

namespace {

// A settings file larger than this is not a settings file: it reads as
// absent and is never rewritten.
constexpr std::int64_t kMaxProfileBytes = std::int64_t{16} << 20;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16leMark = "\xFF\xFE";
constexpr char kEndOfFile = '\x1A';  // ^Z

// A file's text apart from what frames it: its mark (and so its encoding)
// and a final ^Z.
struct ProfileText {
  enum class Form { kPlain, kUtf8Mark, kUtf16le } form = Form::kPlain;
  std::string text;  // without mark and final ^Z, in the program's text
  bool end_of_file_mark = false;
};

ProfileText readProfileText(std::string_view bytes) {
  ProfileText profile;
  if (bytes.starts_with(kUtf16leMark)) {
    profile.form = ProfileText::Form::kUtf16le;
    profile.text = decodeUtf16le(bytes.substr(kUtf16leMark.size()));
  } else if (bytes.starts_with(kUtf8Mark)) {
    profile.form = ProfileText::Form::kUtf8Mark;
    profile.text = bytes.substr(kUtf8Mark.size());
  } else {
    profile.text = bytes;
  }
  if (!profile.text.empty() && profile.text.back() == kEndOfFile) {
    profile.text.pop_back();
    profile.end_of_file_mark = true;
  }
  return profile;
}

std::string profileBytes(const ProfileText& profile) {
  std::string text = profile.text;
  if (profile.end_of_file_mark) text.push_back(kEndOfFile);
  switch (profile.form) {
    case ProfileText::Form::kUtf16le:
      return std::string(kUtf16leMark) + encodeUtf16le(text);
    case ProfileText::Form::kUtf8Mark:
      return std::string(kUtf8Mark) + text;
    case ProfileText::Form::kPlain:
      break;
  }
  return text;
}

// The lines of text without their ends.  CR LF, LF and a lone CR each end a
// line, and CR CR LF is one line end (what is left of a CR LF file saved
// once more in text mode); a last line without an end counts.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    if (text.substr(end, 3) == "\r\r\n")
      start = end + 3;
    else if (text.substr(end, 2) == "\r\n")
      start = end + 2;
    else
      start = end + 1;
  }
  return lines;
}

// One line as the profile reads it.
struct ParsedLine {
  enum class Kind { kOther, kSection, kEntry } kind = Kind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed, quotes not yet removed
};

ParsedLine parseLine(std::string_view line) {
  const std::string_view text = trimBlanksAndTabs(line);
  ParsedLine parsed;
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = ParsedLine::Kind::kSection;
      parsed.name = trimBlanksAndTabs(text.substr(1, close - 1));
    }
    return parsed;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = ParsedLine::Kind::kEntry;
  parsed.name = trimBlanksAndTabs(text.substr(0, equals));
  parsed.value = trimBlanksAndTabs(text.substr(equals + 1));
  return parsed;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Line breaks inside a name or value written would split its line and could
// forge other entries; they are written as blanks.
std::string singleLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Where a key stands in the lines: the entry of the key in the first
// section of that name (only the first counts), and the line a new entry
// goes after (the last entry of that section, or its header).
struct KeyPlace {
  std::size_t entry = kNone;
  std::size_t insert_after = kNone;
};

KeyPlace findKey(const std::vector<std::string_view>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = parseLine(lines[i]);
    if (parsed.kind == ParsedLine::Kind::kSection) {
      if (inside) break;  // the end of the first section of that name
      inside = equalsIgnoringAsciiCase(parsed.name, section);
      if (inside) place.insert_after = i;
    } else if (inside && parsed.kind == ParsedLine::Kind::kEntry) {
      if (equalsIgnoringAsciiCase(parsed.name, key)) {
        place.entry = i;
        break;
      }
      place.insert_after = i;
    }
  }
  return place;
}

}  // namespace

std::optional<std::string> profileLookup(std::string_view file_bytes, std::string_view section,
                                         std::string_view key) {
  const ProfileText profile = readProfileText(file_bytes);
  const std::vector<std::string_view> lines = splitLines(profile.text);
  const KeyPlace place = findKey(lines, trimBlanksAndTabs(section), trimBlanksAndTabs(key));
  if (place.entry == kNone) return std::nullopt;
  return std::string(unquote(parseLine(lines[place.entry]).value));
}

std::string profileWithValue(std::string_view file_bytes, std::string_view section,
                             std::string_view key, std::string_view value) {
  const std::string section_name = singleLine(trimBlanksAndTabs(section));
  const std::string key_name = singleLine(trimBlanksAndTabs(key));
  const std::string entry_value = singleLine(value);
  ProfileText profile = readProfileText(file_bytes);
  const std::vector<std::string_view> lines = splitLines(profile.text);
  const KeyPlace place = findKey(lines, section_name, key_name);

  std::string out;
  out.reserve(profile.text.size() + lines.size() + section_name.size() + key_name.size() +
              entry_value.size() + 16);
  const auto appendEntry = [&](std::string_view name) {
    out.append(name).append("=").append(entry_value).append(kLineEnd);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == place.entry) {
      // The key keeps its spelling in the file.
      appendEntry(parseLine(lines[i]).name);
      continue;
    }
    out.append(lines[i]).append(kLineEnd);
    if (place.entry == kNone && i == place.insert_after) appendEntry(key_name);
  }
  if (place.entry == kNone && place.insert_after == kNone) {
    out.append("[").append(section_name).append("]").append(kLineEnd);
    appendEntry(key_name);
  }
  profile.text = std::move(out);
  return profileBytes(profile);
}

std::string getPrivateProfileString(FileServices& files, std::string_view section,
                                    std::string_view key, std::string_view default_value,
                                    std::size_t buffer_size, std::string_view path) {
  std::optional<std::string> value;
  if (const auto content = files.readWholeFile(path, kMaxProfileBytes)) {
    value = profileLookup(*content, section, key);
  }
  const std::string_view result = value ? std::string_view(*value) : default_value;
  if (buffer_size == 0) return "";
  return std::string(result.substr(0, utf8CutLength(result, buffer_size - 1)));
}

bool writePrivateProfileString(FileServices& files, std::string_view section, std::string_view key,
                               std::string_view value, std::string_view path) {
  const ProfileEntry entry{key, value};
  return writePrivateProfileStrings(files, section, std::span(&entry, 1), path);
}

bool writePrivateProfileStrings(FileServices& files, std::string_view section,
                                std::span<const ProfileEntry> entries, std::string_view path) {
  std::optional<std::string> content = files.readWholeFile(path, kMaxProfileBytes);
  if (!content) {
    // Only an absent file is created; one that is there but cannot be read
    // (too large, unreadable, not a file) is left alone.
    if (files.attributes(path)) return false;
    content.emplace();
  }
  std::string written = *content;
  for (const ProfileEntry& entry : entries)
    written = profileWithValue(written, section, entry.key, entry.value);
  // A file that already holds every value is left as it is: a scan with the
  // criteria of the last one writes nothing.
  if (written == *content && !content->empty()) return true;
  return files.writeWholeFile(path, written);
}

}  // namespace rindova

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

// Blanks and tabs around names and values.
std::string_view trimSpace(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// The lines of content without their ends; LF and CRLF both end a line, and
// a last line without an end counts.
std::vector<std::string_view> splitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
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
  const std::string_view text = trimSpace(line);
  ParsedLine parsed;
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = ParsedLine::Kind::kSection;
      parsed.name = trimSpace(text.substr(1, close - 1));
    }
    return parsed;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = ParsedLine::Kind::kEntry;
  parsed.name = trimSpace(text.substr(0, equals));
  parsed.value = trimSpace(text.substr(equals + 1));
  return parsed;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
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

}  // namespace

std::optional<std::string> profileLookup(std::string_view content, std::string_view section,
                                         std::string_view key) {
  section = trimSpace(section);
  key = trimSpace(key);
  bool inside = false;
  for (const std::string_view line : splitLines(content)) {
    const ParsedLine parsed = parseLine(line);
    if (parsed.kind == ParsedLine::Kind::kSection) {
      inside = sameName(parsed.name, section);
    } else if (inside && parsed.kind == ParsedLine::Kind::kEntry && sameName(parsed.name, key)) {
      return std::string(unquote(parsed.value));
    }
  }
  return std::nullopt;
}

std::string profileWithValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value) {
  const std::string section_name = singleLine(trimSpace(section));
  const std::string key_name = singleLine(trimSpace(key));
  const std::string entry_value = singleLine(value);
  const std::vector<std::string_view> lines = splitLines(content);

  // The entry to replace: the first of the key in a section of that name.
  // Otherwise the new entry goes after the last entry of the first such
  // section (after its header when it has none).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t replace_at = kNone;
  std::size_t insert_after = kNone;
  bool inside = false;
  bool first_section = false;
  bool section_seen = false;
  for (std::size_t i = 0; i < lines.size() && replace_at == kNone; ++i) {
    const ParsedLine parsed = parseLine(lines[i]);
    if (parsed.kind == ParsedLine::Kind::kSection) {
      inside = sameName(parsed.name, section_name);
      first_section = inside && !section_seen;
      if (first_section) {
        section_seen = true;
        insert_after = i;
      }
    } else if (inside && parsed.kind == ParsedLine::Kind::kEntry) {
      if (sameName(parsed.name, key_name))
        replace_at = i;
      else if (first_section)
        insert_after = i;
    }
  }

  std::string out;
  out.reserve(content.size() + lines.size() + section_name.size() + key_name.size() +
              entry_value.size() + 16);
  const auto appendEntry = [&](std::string_view name) {
    out.append(name).append("=").append(entry_value).append(kLineEnd);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == replace_at) {
      // The key keeps its spelling in the file.
      const std::string_view text = lines[i];
      const std::string_view name = trimSpace(text.substr(0, text.find('=')));
      appendEntry(name);
      continue;
    }
    out.append(lines[i]).append(kLineEnd);
    if (replace_at == kNone && i == insert_after) appendEntry(key_name);
  }
  if (replace_at == kNone && insert_after == kNone) {
    out.append("[").append(section_name).append("]").append(kLineEnd);
    appendEntry(key_name);
  }
  return out;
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
  return std::string(result.substr(0, ansiCutLength(result, buffer_size - 1)));
}

bool writePrivateProfileString(FileServices& files, std::string_view section, std::string_view key,
                               std::string_view value, std::string_view path) {
  std::optional<std::string> content = files.readWholeFile(path, kMaxProfileBytes);
  if (!content) {
    // Only an absent file is created; one that is there but cannot be read
    // (too large, unreadable, not a file) is left alone.
    if (files.attributes(path)) return false;
    content.emplace();
  }
  return files.writeWholeFile(path, profileWithValue(*content, section, key, value));
}

}  // namespace rindova

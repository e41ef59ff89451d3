/*
 * Keeps a tree of folders and files in memory and serves paths, listings and record files from it.
 * Every path is first normalised to an absolute key into one sorted map of nodes, and each folder
 * also lists its children's names in the order they were added. A file's bytes live in a shared
 * FileData that both its node and the record numbers opened on it hold. Writing through a number
 * therefore changes the file in place, while replacing a node's data leaves open numbers on the
 * old bytes.
 */
#include "platform/fake/memory_file_services.h"

#include <algorithm>
#include <utility>

namespace rindova {

namespace {

// Writes beyond this size fail, as on a full disk: a record number far out
// must not exhaust the test's memory.
constexpr std::int64_t kCapacity = std::int64_t{1} << 30;

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

// An empty name counts as hidden, while the two dot names do not; listFirst handles those
// separately.
bool hiddenName(std::string_view name) {
  return !isDotName(name) && (name.empty() || name.front() == '.');
}

}  // namespace

MemoryFileServices::MemoryFileServices(std::string application_folder)
    : application_folder_(std::move(application_folder)) {
  // The root is entered directly because it has no parent to be listed in; put and remove treat it
  // as a special case for the same reason.
  nodes_.emplace("/", Node{});
  addFolder(application_folder_);
}

// --- Paths ---------------------------------------------------------------------

std::optional<MemoryFileServices::Key> MemoryFileServices::normalise(std::string_view path) {
  // The path length limit of Linux (PATH_MAX).
  if (path.empty() || path.size() >= 4096 || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // Dot parts are resolved on the text alone, without looking at the tree. A ".." at the root is
  // dropped, so "/a/../../b" becomes "/b", and a path without a leading separator gets the same
  // key as one with it.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes the size itself so that the part after the last separator is handled; the
  // next start is then past the end and stops the loop.
  while (start <= path.size()) {
    std::size_t end = path.find(kSeparator, start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // The key drops a trailing separator, so the flag remembers that the caller asked for a folder.
  Key key{"", path.back() == kSeparator};
  for (const std::string_view part : parts) {
    key.path += kSeparator;
    key.path += part;
  }
  if (key.path.empty()) key.path = "/";
  return key;
}

// The parent of "/a/b" is "/a". For "/a" the only slash is at 0, and the root is returned instead
// of an empty string.
std::string MemoryFileServices::parentOf(const std::string& key) {
  const std::size_t slash = key.rfind(kSeparator);
  return slash == 0 ? "/" : key.substr(0, slash);
}

std::string MemoryFileServices::nameOf(const std::string& key) {
  return key.substr(key.rfind(kSeparator) + 1);
}

const MemoryFileServices::Node* MemoryFileServices::find(std::string_view path) const {
  const auto key = normalise(path);
  if (!key) return nullptr;
  const auto it = nodes_.find(key->path);
  if (it == nodes_.end()) return nullptr;
  // A trailing separator matches folders only, so "/a/" does not find a file "/a".
  if (key->wants_folder && it->second.kind != Kind::kFolder) return nullptr;
  return &it->second;
}

const MemoryFileServices::Node* MemoryFileServices::findFile(std::string_view path) const {
  const Node* node = find(path);
  return node != nullptr && node->kind == Kind::kFile ? node : nullptr;
}

// Works in turn with put, which calls back here for the parent, so a missing "/a/b/c" first brings
// "/a" and "/a/b" into being. The recursion ends at an existing node or at the root.
MemoryFileServices::Node& MemoryFileServices::ensureFolder(const std::string& key) {
  const auto it = nodes_.find(key);
  if (it != nodes_.end()) return it->second;
  return put(key, Node{});
}

// Keeps the rule that every node but the root is named once in its parent's children, which remove
// relies on. Replacing an existing node keeps the name's place in that list.
MemoryFileServices::Node& MemoryFileServices::put(const std::string& key, Node node) {
  if (key == "/") return nodes_["/"];
  Node& parent = ensureFolder(parentOf(key));
  const std::string name = nameOf(key);
  if (std::find(parent.children.begin(), parent.children.end(), name) == parent.children.end()) {
    parent.children.push_back(name);
  }
  Node& slot = nodes_[key];
  slot = std::move(node);
  return slot;
}

// A declared length takes precedence over the stored bytes, so a file can report a huge size
// without using the memory.
std::int64_t MemoryFileServices::fileLength(const FileData& data) const {
  return data.declared_length.value_or(static_cast<std::int64_t>(data.bytes.size()));
}

// --- Building and inspecting ---------------------------------------------------

void MemoryFileServices::addFolder(std::string_view path) {
  if (const auto key = normalise(path)) ensureFolder(key->path);
}

void MemoryFileServices::addFile(std::string_view path, std::string_view bytes) {
  const auto key = normalise(path);
  if (!key || key->path == "/") return;
  // Removing the old node first also drops everything below it if it was a folder, and moves the
  // name to the end of its parent's children.
  remove(key->path);
  Node node;
  node.kind = Kind::kFile;
  node.data = std::make_shared<FileData>(FileData{std::string(bytes), std::nullopt});
  put(key->path, std::move(node));
}

// The file has a length but no bytes to match it, so readWholeFile, copyFile and the two open
// calls for record files refuse it.
void MemoryFileServices::addFileOfLength(std::string_view path, std::int64_t length) {
  addFile(path, "");
  if (const auto key = normalise(path)) nodes_[key->path].data->declared_length = length;
}

void MemoryFileServices::addSpecial(std::string_view path) {
  const auto key = normalise(path);
  if (!key || key->path == "/") return;
  remove(key->path);
  Node node;
  node.kind = Kind::kSpecial;
  put(key->path, std::move(node));
}

// Creates the folder if needed. The names need not exist yet, since listingOf checks them against
// the children at listing time.
void MemoryFileServices::setListingOrder(std::string_view folder, std::vector<std::string> names) {
  const auto key = normalise(folder);
  if (key) ensureFolder(key->path).listing_order = std::move(names);
}

// Takes a whole subtree with it. Record numbers still open on a removed file keep its data,
// because they share ownership of it.
bool MemoryFileServices::remove(std::string_view path) {
  const auto key = normalise(path);
  if (!key || key->path == "/") return false;
  const auto it = nodes_.find(key->path);
  if (it == nodes_.end()) return false;
  nodes_.erase(it);
  // Keys are sorted, so all descendants follow one another from this prefix on. The separator at
  // its end keeps "/ab" in place when "/a" is removed.
  const std::string below = key->path + kSeparator;
  for (auto child = nodes_.lower_bound(below);
       child != nodes_.end() && child->first.compare(0, below.size(), below) == 0;) {
    child = nodes_.erase(child);
  }
  auto& siblings = nodes_[parentOf(key->path)].children;
  // The name is certain to be found, since put enters each node in its parent's list.
  siblings.erase(std::find(siblings.begin(), siblings.end(), nameOf(key->path)));
  return true;
}

// The flag is enforced by writableTarget, so it stops opening for record writes, whole-file writes
// and copies onto the file.
void MemoryFileServices::setReadOnly(std::string_view path, bool read_only) {
  const auto key = normalise(path);
  if (!key) return;
  const auto it = nodes_.find(key->path);
  if (it != nodes_.end()) it->second.read_only = read_only;
}

std::optional<std::string> MemoryFileServices::content(std::string_view path) const {
  const Node* node = findFile(path);
  if (node == nullptr) return std::nullopt;
  return node->data->bytes;
}

bool MemoryFileServices::exists(std::string_view path) const { return find(path) != nullptr; }

// --- Listing ---------------------------------------------------------------------

std::string MemoryFileServices::applicationFolder() const { return application_folder_; }

std::string MemoryFileServices::defaultCopyFolder() const {
  return default_copy_folder_.empty() ? application_folder_ : default_copy_folder_;
}

// Dot names without a place in the chosen order come first, then the chosen names that exist,
// without repeats, then the remaining children as they were added. With children a, b, c and the
// order c, ".", x, the result is "..", c, ".", a, b.
std::vector<std::string> MemoryFileServices::listingOf(const Node& folder) const {
  std::vector<std::string> order;
  const auto placed = [&](std::string_view name) {
    return folder.listing_order &&
           std::find(folder.listing_order->begin(), folder.listing_order->end(), name) !=
               folder.listing_order->end();
  };
  for (const char* dot : {".", ".."}) {
    if (!placed(dot)) order.emplace_back(dot);
  }
  if (folder.listing_order) {
    for (const std::string& name : *folder.listing_order) {
      const bool present =
          isDotName(name) ||
          std::find(folder.children.begin(), folder.children.end(), name) != folder.children.end();
      if (present && std::find(order.begin(), order.end(), name) == order.end()) {
        order.push_back(name);
      }
    }
  }
  for (const std::string& name : folder.children) {
    if (!placed(name)) order.push_back(name);
  }
  return order;
}

// Collects all matches at once, so later changes to the tree do not alter a listing in progress. A
// pattern ending in a separator lists that folder; any other names a single entry and is not
// treated as a wildcard. An invalid path gives an empty listing, the same as no match.
std::string MemoryFileServices::listFirst(std::string_view pattern, bool include_folders) {
  listing_.clear();
  listing_next_ = 0;
  listing_state_ = ListingState::kActive;
  const auto key = normalise(pattern);
  const bool folder_listing = !pattern.empty() && pattern.back() == kSeparator;
  // Special nodes are never listed, whatever include_folders says.
  const auto listable = [&](const Node& node) {
    return node.kind == Kind::kFile || (node.kind == Kind::kFolder && include_folders);
  };
  if (key && folder_listing) {
    const auto it = nodes_.find(key->path);
    if (it != nodes_.end() && it->second.kind == Kind::kFolder) {
      // The root's key is itself a separator, so it is left out here to avoid looking up "//name".
      const std::string prefix = key->path == "/" ? "" : key->path;
      for (const std::string& name : listingOf(it->second)) {
        if (isDotName(name)) {
          if (include_folders) listing_.push_back(name);
          continue;
        }
        if (hiddenName(name)) continue;
        const auto child = nodes_.find(prefix + kSeparator + name);
        if (child != nodes_.end() && listable(child->second)) listing_.push_back(name);
      }
    }
  } else if (key) {
    const std::size_t slash = pattern.rfind(kSeparator);
    const std::string name(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
    const Node* node = find(pattern);
    if (node != nullptr && !hiddenName(name) && listable(*node)) listing_.push_back(name);
  }
  // Goes through listNext so that the states advance the same way for the first name. When nothing
  // matched, this already uses up the empty end marker, and the next listNext fails.
  return listNext().value_or("");
}

// The end is reported once as an empty string, and asking again after that is a failure. With one
// match, listFirst returns the name, the next call gives "" and the one after gives nullopt.
std::optional<std::string> MemoryFileServices::listNext() {
  switch (listing_state_) {
    case ListingState::kActive:
      if (listing_next_ < listing_.size()) return listing_[listing_next_++];
      listing_state_ = ListingState::kExhausted;
      return std::string();
    case ListingState::kExhausted:
      listing_state_ = ListingState::kFailed;
      return std::nullopt;
    case ListingState::kNone:
    case ListingState::kFailed:
      return std::nullopt;
  }
  return std::nullopt;
}

// --- Queries, copy, delete --------------------------------------------------------

std::optional<std::uint32_t> MemoryFileServices::attributes(std::string_view path) {
  const Node* node = find(path);
  if (node == nullptr) return std::nullopt;
  // Special nodes report 0, just as plain files do.
  return node->kind == Kind::kFolder ? kFolderAttribute : 0u;
}

std::optional<std::int64_t> MemoryFileServices::length(std::string_view path) {
  const Node* node = findFile(path);
  if (node == nullptr) return std::nullopt;
  return fileLength(*node->data);
}

bool MemoryFileServices::canOpenForReading(std::string_view path) {
  return findFile(path) != nullptr;
}

// Finds a file that may be written, or creates an empty one if the name is free. The parent folder
// must already exist, unlike with addFile. Because of the creation, callers make their own checks
// first, so that a refused call leaves no empty file behind.
MemoryFileServices::Node* MemoryFileServices::writableTarget(std::string_view path,
                                                             std::string* key_out) {
  const auto key = normalise(path);
  if (!key || key->wants_folder || key->path == "/") return nullptr;
  const auto parent = nodes_.find(parentOf(key->path));
  if (parent == nodes_.end() || parent->second.kind != Kind::kFolder) return nullptr;
  *key_out = key->path;
  const auto it = nodes_.find(key->path);
  if (it == nodes_.end()) {
    Node node;
    node.kind = Kind::kFile;
    node.data = std::make_shared<FileData>();
    return &put(key->path, std::move(node));
  }
  Node& node = it->second;
  // Special nodes carry no data, so the kind has to be tested before the declared length is read.
  if (node.kind != Kind::kFile || node.read_only || node.data->declared_length) return nullptr;
  return &node;
}

bool MemoryFileServices::copyFile(std::string_view source, std::string_view target) {
  const Node* from = findFile(source);
  if (from == nullptr || from->data->declared_length) return false;
  const auto source_key = normalise(source);
  const auto target_key = normalise(target);
  // Compares normalised keys, so "/a/x" and "/a/./x" count as the same file and the copy is
  // refused.
  if (!target_key || target_key->path == source_key->path) return false;
  auto bytes = std::make_shared<FileData>(*from->data);
  // The copied FileData brings the source's identity and lock with it. The new serial gives the
  // target its own stamp, and the lock stays with the file being written.
  bytes->serial = nextSerial();
  bytes->writer_locked = false;
  std::string key;
  Node* to = writableTarget(target, &key);
  if (to == nullptr) return false;
  to->data = std::move(bytes);  // a new file, as a rename over the target gives
  return true;
}

bool MemoryFileServices::deleteFile(std::string_view path) {
  const Node* node = find(path);
  // Special nodes can be deleted like files. Folders are refused, although remove itself would
  // take them with all they contain.
  if (node == nullptr || node->kind == Kind::kFolder) return false;
  return remove(path);
}

// --- Record files -----------------------------------------------------------------

std::uint64_t MemoryFileServices::nextSerial() {
  // One counter serves all instances in the process, so two of them do not hand out the same
  // serial.
  static std::uint64_t serial = 0;
  return ++serial;
}

bool MemoryFileServices::openRecordFile(int number, std::string_view path, int record_length) {
  // A number stays taken until closeAll; opening it again fails instead of replacing the file it
  // holds.
  if (number <= 0 || record_length <= 0 || record_files_.count(number) != 0) return false;
  std::string key;
  Node* node = writableTarget(path, &key);
  if (node == nullptr) return false;
  record_files_.emplace(number, RecordFile{node->data, record_length, true});
  return true;
}

bool MemoryFileServices::openRecordFileForReading(int number, std::string_view path,
                                                  int record_length) {
  if (number <= 0 || record_length <= 0 || record_files_.count(number) != 0) return false;
  const Node* node = findFile(path);
  // Unlike openRecordFile, this does not create a missing file, and it accepts one that is
  // read-only.
  if (node == nullptr || node->data->declared_length) return false;
  record_files_.emplace(number, RecordFile{node->data, record_length, false});
  return true;
}

FileServices::StartedRecordFile MemoryFileServices::startRecordFile(int number,
                                                                    std::string_view path,
                                                                    int record_length) {
  if (number <= 0 || record_length <= 0 || record_files_.count(number) != 0)
    return StartedRecordFile::kFailed;
  const auto key = normalise(path);
  if (!key || key->wants_folder || key->path == "/") return StartedRecordFile::kFailed;
  const auto parent = nodes_.find(parentOf(key->path));
  if (parent == nodes_.end() || parent->second.kind != Kind::kFolder)
    return StartedRecordFile::kFailed;
  if (const auto it = nodes_.find(key->path); it != nodes_.end()) {
    if (it->second.kind != Kind::kFile) return StartedRecordFile::kFailed;
    // The lock belongs to the data, not to the name, and lasts until closeAll. A second start on
    // the same path is therefore refused even under another number.
    if (it->second.data->writer_locked) return StartedRecordFile::kHeldElsewhere;
  }
  // A new file under the name: numbers holding the old one keep reading it.
  Node node;
  node.kind = Kind::kFile;
  node.data = std::make_shared<FileData>();
  node.data->writer_locked = true;
  // The number and the new node share one FileData, so records written through the number appear
  // at once under the path.
  record_files_.emplace(number, RecordFile{node.data, record_length, true, true});
  put(key->path, std::move(node));
  return StartedRecordFile::kStarted;
}

// Records count from 1, and one call may write several in a row as long as the bytes are a whole
// multiple of the record length. The division test comes before the multiplication so that a huge
// record number cannot overflow it.
bool MemoryFileServices::writeRecord(int number, std::int64_t record, std::string_view bytes) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return false;
  const RecordFile& file = it->second;
  const auto length = static_cast<std::size_t>(file.record_length);
  if (!file.writable || bytes.empty() || bytes.size() % length != 0 || record < 1 ||
      record > kCapacity / file.record_length ||
      (record - 1) * file.record_length + static_cast<std::int64_t>(bytes.size()) > kCapacity) {
    return false;
  }
  const auto offset = static_cast<std::size_t>((record - 1) * file.record_length);
  std::string& content = file.data->bytes;
  // Writing past the end fills the gap with zero bytes: with records of 128 bytes, writing record
  // 3 to an empty file starts at offset 256 and leaves 384 bytes.
  if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size(), '\0');
  content.replace(offset, bytes.size(), bytes);
  // Counts the write even if the bytes are the same as before, so the stamp from openFileStamp
  // changes.
  file.data->writes += 1;
  return true;
}

std::optional<std::string> MemoryFileServices::readRecord(int number, std::int64_t record) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return std::nullopt;
  const RecordFile& file = it->second;
  const std::string& content = file.data->bytes;
  // Only complete records can be read. With 300 bytes and a record length of 128 there are two,
  // and the last 44 bytes are out of reach here but not for readBytes.
  if (record < 1 || record > static_cast<std::int64_t>(content.size()) / file.record_length) {
    return std::nullopt;
  }
  return content.substr(static_cast<std::size_t>((record - 1) * file.record_length),
                        static_cast<std::size_t>(file.record_length));
}

// Offsets count from 0 and ignore the record length, so a write may start or end inside a record.
bool MemoryFileServices::writeBytes(int number, std::int64_t offset, std::string_view bytes) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end() || !it->second.writable || offset < 0 ||
      offset + static_cast<std::int64_t>(bytes.size()) > kCapacity)
    return false;
  std::string& content = it->second.data->bytes;
  const auto at = static_cast<std::size_t>(offset);
  if (content.size() < at + bytes.size()) content.resize(at + bytes.size(), '\0');
  content.replace(at, bytes.size(), bytes);
  it->second.data->writes += 1;
  return true;
}

std::optional<std::string> MemoryFileServices::readBytes(int number, std::int64_t offset,
                                                         std::int64_t count) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end() || offset < 0 || count < 0) return std::nullopt;
  const std::string& content = it->second.data->bytes;
  // All or nothing: a range that passes the end fails instead of being shortened, while a count of
  // 0 exactly at the end gives an empty string.
  if (offset + count > static_cast<std::int64_t>(content.size())) return std::nullopt;
  return content.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

std::optional<std::string> MemoryFileServices::openFileStamp(int number) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return std::nullopt;
  const FileData& data = *it->second.data;
  // Serial and write count together, for example "7:2" after two writes to the data with serial 7.
  // Writes made through another number on the same data change it too.
  return std::to_string(data.serial) + ":" + std::to_string(data.writes);
}

std::optional<std::int64_t> MemoryFileServices::openFileLength(int number) {
  const auto it = record_files_.find(number);
  if (it == record_files_.end()) return std::nullopt;
  // Measures the data the number holds, which may no longer be what its path leads to.
  return fileLength(*it->second.data);
}

void MemoryFileServices::closeAll() {
  // Locks are released before the numbers are dropped. The data outlives them in the nodes, and a
  // lock left set would keep startRecordFile refusing the path.
  for (const auto& [number, file] : record_files_)
    if (file.locked) file.data->writer_locked = false;
  record_files_.clear();
}

// --- Whole files --------------------------------------------------------------------

std::optional<std::string> MemoryFileServices::readWholeFile(std::string_view path,
                                                             std::int64_t max_bytes) {
  // A file of exactly max_bytes is still read; a larger one is refused, not cut short.
  const Node* node = findFile(path);
  if (node == nullptr || node->data->declared_length ||
      static_cast<std::int64_t>(node->data->bytes.size()) > max_bytes) {
    return std::nullopt;
  }
  return node->data->bytes;
}

bool MemoryFileServices::writeWholeFile(std::string_view path, std::string_view bytes) {
  // Tested before writableTarget, which would otherwise already have created an empty file.
  if (static_cast<std::int64_t>(bytes.size()) > kCapacity) return false;
  std::string key;
  Node* node = writableTarget(path, &key);
  if (node == nullptr) return false;
  // The data is replaced, not overwritten, so numbers opened earlier go on reading the old bytes.
  node->data = std::make_shared<FileData>(FileData{std::string(bytes), std::nullopt});
  return true;
}

}  // namespace rindova

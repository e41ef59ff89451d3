#pragma once

// FileServices on an in-memory tree, for tests: the test builds the tree,
// chooses the order in which each folder lists, and changes the tree while
// the code under test runs (for instance from a scripted yield).
//
// Paths are absolute, '/'-separated; doubled separators and "." parts read as
// one folder, ".." as the parent, a final '/' requires a folder.  A path with
// a NUL byte, an empty one, or one of 4096 bytes or more (PATH_MAX) names
// nothing.  Names are not limited to 255 bytes as on most Linux file systems.  There are no
// symbolic links. A listing is a snapshot taken by listFirst, so removing entries while a walk is
// inside a folder does not disturb the cursor (the entries' queries fail from then on).  Open
// record files stay usable after their file is deleted or replaced, as on POSIX.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_services.h"

namespace rindova {

class MemoryFileServices final : public FileServices {
 public:
  explicit MemoryFileServices(std::string application_folder = "/app");

  // --- Building the tree (missing parent folders are created) ------------
  void addFolder(std::string_view path);
  // Creates or replaces the file at path with bytes.
  void addFile(std::string_view path, std::string_view bytes);
  // A file whose length queries report `length` without holding its bytes;
  // its content cannot be read, copied or written.
  void addFileOfLength(std::string_view path, std::int64_t length);
  // An entry that is neither file nor folder (a FIFO, socket or device):
  // never listed, never opened.
  void addSpecial(std::string_view path);
  // The order in which folder lists its entries: the names given first (an
  // entry "." or ".." may be placed among them), then the entries not named,
  // in the order they were added.  Unplaced "." and ".." come first.
  void setListingOrder(std::string_view folder, std::vector<std::string> names);
  // Removes the entry at path, a folder with everything below it.
  bool remove(std::string_view path);
  // A read-only file: copy, record and whole-file writes refuse it.
  void setReadOnly(std::string_view path, bool read_only = true);

  // --- Inspecting it --------------------------------------------------------
  std::optional<std::string> content(std::string_view path) const;
  bool exists(std::string_view path) const;

  // --- FileServices -----------------------------------------------------------
  std::string applicationFolder() const override;
  // The application folder until set.
  std::string defaultCopyFolder() const override;
  void setDefaultCopyFolder(std::string folder) { default_copy_folder_ = std::move(folder); }
  std::string listFirst(std::string_view pattern, bool include_folders) override;
  std::optional<std::string> listNext() override;
  std::optional<std::uint32_t> attributes(std::string_view path) override;
  std::optional<std::int64_t> length(std::string_view path) override;
  bool copyFile(std::string_view source, std::string_view target) override;
  bool deleteFile(std::string_view path) override;
  bool canOpenForReading(std::string_view path) override;
  bool openRecordFile(int number, std::string_view path, int record_length) override;
  bool openRecordFileForReading(int number, std::string_view path, int record_length) override;
  StartedRecordFile startRecordFile(int number, std::string_view path, int record_length) override;
  bool writeRecord(int number, std::int64_t record, std::string_view bytes) override;
  std::optional<std::string> readRecord(int number, std::int64_t record) override;
  bool writeBytes(int number, std::int64_t offset, std::string_view bytes) override;
  std::optional<std::string> readBytes(int number, std::int64_t offset,
                                       std::int64_t count) override;
  std::optional<std::string> openFileStamp(int number) override;
  std::optional<std::int64_t> openFileLength(int number) override;
  void closeAll() override;
  std::optional<std::string> readWholeFile(std::string_view path, std::int64_t max_bytes) override;
  bool writeWholeFile(std::string_view path, std::string_view bytes) override;

 private:
  enum class Kind { kFolder, kFile, kSpecial };
  struct FileData {
    std::string bytes;
    std::optional<std::int64_t> declared_length;  // addFileOfLength
    bool writer_locked = false;                   // startRecordFile's lock
    std::uint64_t serial = nextSerial();          // tells one file from another
    std::uint64_t writes = 0;                     // record writes so far
  };
  static std::uint64_t nextSerial();
  struct Node {
    Kind kind = Kind::kFolder;
    bool read_only = false;
    std::shared_ptr<FileData> data;     // files
    std::vector<std::string> children;  // folders: names in the order added
    std::optional<std::vector<std::string>> listing_order;
  };
  struct RecordFile {
    std::shared_ptr<FileData> data;
    int record_length;
    bool writable;
    bool locked = false;
  };
  struct Key {
    std::string path;  // normalised: "/" or "/a/b"
    bool wants_folder;
  };

  static std::optional<Key> normalise(std::string_view path);
  static std::string parentOf(const std::string& key);
  static std::string nameOf(const std::string& key);

  const Node* find(std::string_view path) const;
  const Node* findFile(std::string_view path) const;
  Node& ensureFolder(const std::string& key);
  Node& put(const std::string& key, Node node);
  // The file a write to path replaces or creates; nullptr when refused.
  Node* writableTarget(std::string_view path, std::string* key);
  std::int64_t fileLength(const FileData& data) const;
  std::vector<std::string> listingOf(const Node& folder) const;

  std::string application_folder_;
  std::string default_copy_folder_;
  std::map<std::string, Node> nodes_;

  enum class ListingState { kNone, kActive, kExhausted, kFailed };
  ListingState listing_state_ = ListingState::kNone;
  std::vector<std::string> listing_;
  std::size_t listing_next_ = 0;

  std::map<int, RecordFile> record_files_;
};

}  // namespace rindova

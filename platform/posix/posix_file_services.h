#pragma once

// FileServices on the POSIX file system.
//
// Choices within the contract:
//  * attributes(): the word is kFolderAttribute for a real folder and 0 for
//    every other entry; no other bit is ever set.  For a name the listing in
//    progress has given out, the answer comes from what the listing learnt
//    (no system call): the walk asks about every entry it lists.
//  * copyFile() writes a hidden temporary file beside the target and renames
//    it over the target, so a failed copy leaves the old target whole.  A
//    replaced target keeps its permission bits; a new one gets 0666 less the
//    umask.
//  * writeWholeFile() also refuses a target without the owner write bit, and
//    writes through a symbolic link to the file it names.
//  * openRecordFile() refuses an existing file without the owner write bit,
//    also for root, as copyFile() does.
//  * A path holding a NUL byte names no file: every operation fails on it.

#include <dirent.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_services.h"

namespace rindova {

class PosixFileServices final : public FileServices {
 public:
  explicit PosixFileServices(std::string application_folder);
  ~PosixFileServices() override;
  PosixFileServices(const PosixFileServices&) = delete;
  PosixFileServices& operator=(const PosixFileServices&) = delete;

  // The folder of the running executable (/proc/self/exe), without a final
  // '/' except for "/" itself; "." when it cannot be read.
  static std::string executableFolder();

  std::string applicationFolder() const override;
  std::string listFirst(std::string_view pattern, bool include_folders) override;
  std::optional<std::string> listNext() override;
  std::optional<std::uint32_t> attributes(std::string_view path) override;
  std::optional<std::int64_t> length(std::string_view path) override;
  bool copyFile(std::string_view source, std::string_view target) override;
  bool deleteFile(std::string_view path) override;
  bool canOpenForReading(std::string_view path) override;
  bool openRecordFile(int number, std::string_view path, int record_length) override;
  bool writeRecord(int number, std::int64_t record, std::string_view bytes) override;
  std::optional<std::string> readRecord(int number, std::int64_t record) override;
  std::optional<std::int64_t> openFileLength(int number) override;
  void closeAll() override;
  std::optional<std::string> readWholeFile(std::string_view path,
                                           std::int64_t max_bytes) override;
  bool writeWholeFile(std::string_view path, std::string_view bytes) override;

 private:
  enum class ListingState { kNone, kFolder, kSingle, kExhausted, kFailed };
  struct RecordFile {
    int fd;
    int record_length;
  };

  void closeListing();
  // The next listable name of the open folder listing, "" at its end.
  std::string nextFolderEntry();
  // The name of path when the listing in progress gave it out, else nullptr.
  const std::uint32_t* knownEntry(std::string_view path) const;

  std::string application_folder_;

  ListingState listing_state_ = ListingState::kNone;
  DIR* listing_ = nullptr;
  bool listing_folders_ = false;
  std::string listing_prefix_;  // the folder pattern, ending in '/'
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  // Names given out by the listing in progress and their attribute words.
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> listed_;

  std::map<int, RecordFile> record_files_;
};

}  // namespace rindova

#pragma once

// FileServices on the POSIX file system.
//
// Choices within the contract:
//  * attributes(): the word is kFolderAttribute for a real folder and 0 for
//    every other entry; no other bit is ever set.  For a name the listing in
//    progress has given out, the answer comes from what the listing learnt
//    (no system call): the walk asks about every entry it lists.
//  * Folder listings are kept for reuse, the most recently used first, within
//    a bound on their names and bytes; the nested walk lists its folder anew
//    after each subfolder.  listFirst on a kept folder reuses its listing when
//    one stat of the folder shows the same device, inode, size and change and
//    modification times as when it was read, and reads it again otherwise, so
//    an added, removed or renamed entry is always seen, and so is a folder
//    replaced by another of the same name.  A reused listing gives the same
//    names in the same order as the read it came from; a symbolic link in it
//    is followed again when the listing reaches it, as a fresh read would.
//    Kept are only folders that were complete within the bound, on file
//    systems that change a folder's times with its entries (ext2/3/4, XFS,
//    Btrfs, F2FS, ZFS, bcachefs, tmpfs, overlayfs), and not changed in the
//    kListingSettleTime before they were read (two seconds for times in whole
//    seconds): a change in the same clock tick as the read could leave the
//    times as they were.  A folder larger than the bound is read as it is
//    listed and not kept.
//  * copyFile() writes a hidden temporary file beside the target and renames
//    it over the target, so a failed copy leaves the old target whole.  A
//    replaced target keeps its permission bits; a new one gets 0666 less the
//    umask.
//  * writeWholeFile() also refuses a target without the owner write bit, and
//    writes through a symbolic link to the file it names.
//  * openRecordFile() refuses an existing file without the owner write bit,
//    also for root, as copyFile() does.
//  * A path holding a NUL byte names no file: every operation fails on it.

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_services.h"

namespace rindova {

// How much the kept folder listings may hold together.  A listing counts its
// names, its bookkeeping and the index of its names.
struct ListingCacheBound {
  std::size_t names = 256 * 1024;
  std::size_t bytes = 32 * 1024 * 1024;
};

// What the kept folder listings hold: their folders (as listFirst was given
// them), the most recently used first, and their names and bytes together.
struct ListingCacheUse {
  std::vector<std::string> folders;
  std::size_t names = 0;
  std::size_t bytes = 0;
};

// A folder changed this short a time before it was read is not kept.
inline constexpr std::chrono::milliseconds kListingSettleTime{50};

class PosixFileServices final : public FileServices {
 public:
  explicit PosixFileServices(std::string application_folder, ListingCacheBound bound = {});
  ~PosixFileServices() override;
  PosixFileServices(const PosixFileServices&) = delete;
  PosixFileServices& operator=(const PosixFileServices&) = delete;

  // The folder of the running executable (/proc/self/exe), without a final
  // '/' except for "/" itself; "." when it cannot be read.
  static std::string executableFolder();

  ListingCacheUse listingCacheUse() const;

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
  // The listing cursor and the kept listings.
  class Lister;
  struct RecordFile {
    int fd;
    int record_length;
  };

  std::string application_folder_;
  std::unique_ptr<Lister> lister_;
  std::map<int, RecordFile> record_files_;
};

}  // namespace rindova

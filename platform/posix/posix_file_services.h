#pragma once

// FileServices on the POSIX file system.
//
// Choices within the contract:
//  * attributes(): the word is kFolderAttribute for a real folder and 0 for
//    every other entry; no other bit is ever set.  For a name the listing in
//    progress has given out, the answer comes from what the listing learnt
//    (no system call): the walk asks about every entry it lists.
//  * Listing goes through one FolderLister (folder_lister.h), which keeps
//    the listings of recent unchanged folders for reuse within a
//    ListingCacheBound, opens each walked subfolder relative to its parent
//    without following a link, and during a walk reads folders ahead on
//    worker threads within a ReadAheadBound once the walk's own reads have
//    shown slow storage (kWalkReadAhead by default).
//  * copyFile() and writeWholeFile() write the new content to an unnamed
//    file (O_TMPFILE) in the target's folder, or where the file system has
//    none, to a hidden temporary file beside it, and then link or rename it
//    into place (pending_file.h): a new name is taken by a rename that
//    refuses to replace, else by a hard link, else (FAT: neither) by a
//    rename once the name is found free.  A target that a rename would
//    change (another owner or group, a folder the user cannot write, and
//    for the settings file more than one link) is written in place instead,
//    after its space is reserved (fallocate), so a full disk leaves it
//    intact where the file system can reserve (stored_file.h).  A new file
//    gets 0666 less the umask.
//  * writeWholeFile() also refuses a target without the owner write bit, and
//    writes through a symbolic link of the user's own to the file it names.
//  * "Writable by others": a folder with the group or other write bit, or
//    owned by a user other than this one and root.
//  * openRecordFile() refuses an existing file without the owner write bit,
//    also for root, as copyFile() does.
//  * copyFile() first removes the program's own stale temporary files from
//    the target's folder, once a run (temporary_files.h).
//  * startRecordFile() locks with flock(2) on the open file: it takes the
//    lock of the file there, checks that the name still leads to it, removes
//    it, creates the new file exclusively and locks that before it lets go
//    of the old one, so a second program finds one of the two locked.  A
//    file system without flock (an old NFS) keeps writers apart no further.
//  * A path holding a NUL byte names no file: every operation fails on it.
//  * openRecordFile() and writeWholeFile() on a file directly in a missing
//    application folder first make that folder (application_folder.h).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_services.h"
#include "platform/posix/folder_lister.h"
#include "platform/posix/naming_calls.h"

namespace rindova {

class PosixFileServices final : public FileServices {
 public:
  // naming: the calls that give a written file its name, the system's
  // unless a test plays another file system (naming_calls.h).
  explicit PosixFileServices(std::string application_folder, ListingCacheBound bound = {},
                             ReadAheadBound read_ahead = kWalkReadAhead,
                             const NamingCalls& naming = systemNamingCalls());
  ~PosixFileServices() override;
  PosixFileServices(const PosixFileServices&) = delete;
  PosixFileServices& operator=(const PosixFileServices&) = delete;

  // The folder of the running executable (/proc/self/exe), without a final
  // '/' except for "/" itself; "." when it cannot be read.
  static std::string executableFolder();

  ListingCacheUse listingCacheUse() const;
  ReadAheadUse readAheadUse() const;

  std::string applicationFolder() const override;
  // The application folder until set (pictures_folder.h chooses it).
  std::string defaultCopyFolder() const override;
  void setDefaultCopyFolder(std::string folder) { default_copy_folder_ = std::move(folder); }
  std::string listFirst(std::string_view pattern, bool include_folders) override;
  std::optional<std::string> listNext() override;
  bool listNextInto(std::string& name) override;
  bool listSkipTo(std::string_view name) override;
  void beginWalk() override;
  void stopWalkAhead() override;
  void endWalk() override;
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
  struct RecordFile {
    int fd;
    int record_length;
    bool writable;
  };

  std::string application_folder_;
  std::string default_copy_folder_;
  std::set<std::string> cleaned_folders_;  // of stale temporaries, before a copy
  std::unique_ptr<FolderLister> lister_;
  std::map<int, RecordFile> record_files_;
  const NamingCalls& naming_;
};

}  // namespace rindova

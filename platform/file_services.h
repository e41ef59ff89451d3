#pragma once

// The file operations the program needs, gathered in one contract.  The logic
// reaches files through this interface only.  Every operation either does its
// work or reports failure (false / nullopt); it never throws, never blocks on a
// FIFO or device, and accepts any path string (empty, very long, not valid
// UTF-8: Linux names are bytes and are passed through unchanged).  A path
// holding a NUL byte names no file: every operation fails on it.
//
// Implementations: PosixFileServices (platform/posix) and MemoryFileServices
// (platform/fake), which share one contract test suite.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rindova {

// The folder separator wherever the system forms or tests one.
inline constexpr char kSeparator = '/';

// The folder bit of the attribute word.
inline constexpr std::uint32_t kFolderAttribute = 16;

class FileServices {
 public:
  virtual ~FileServices() = default;

  // The folder where the program keeps its settings and result list files:
  // the program's own folder, or the user's own one for an installed program
  // (platform/posix/application_folder.h).  Without a final separator except
  // for the root folder "/" itself.
  virtual std::string applicationFolder() const = 0;

  // The folder a copy goes to while the user has chosen none (an empty
  // CopyF): the application folder of a program that keeps its files beside
  // itself; for one that keeps them in the user's own folder (an installed
  // program), the user's pictures folder or home folder, where the copies
  // can be found (platform/posix/pictures_folder.h).  Without a final
  // separator except for "/" itself.
  virtual std::string defaultCopyFolder() const { return applicationFolder(); }

  // --- The one program-wide listing cursor -------------------------------
  //
  // listFirst starts a new listing, abandoning any listing in progress, and
  // returns its first name, or "" when there is none.
  //  * pattern ending in '/': the entries of that folder that are listable, in
  //    the order the file system yields them, "." and ".." included.  With
  //    include_folders false only listable files are given.  A folder that
  //    does not exist or cannot be read lists as empty.
  //  * any other pattern: the path itself, when it names a listable entry (a
  //    folder only with include_folders); the name comes back without its
  //    folder, as the file system spells it.
  // Listable: "." and ".."; names not starting with '.' that are real
  // folders (not symbolic links), regular files, or symbolic links to regular
  // files.  Never listable: other dot names, FIFOs, sockets, devices, dangling
  // links, links to folders.
  virtual std::string listFirst(std::string_view pattern, bool include_folders) = 0;

  // The next name of the listing in progress, "" when it is exhausted.
  // nullopt (failure) when called again after it has returned "", or when no
  // listing was ever started.
  virtual std::optional<std::string> listNext() = 0;

  // listNext() into a buffer of the caller's: false where listNext() fails,
  // otherwise true with name set to what it gives.  The walks list every
  // entry through it, so that a name costs no allocation once the buffer
  // has grown.
  virtual bool listNextInto(std::string& name) {
    auto next = listNext();
    if (!next) return false;
    name = std::move(*next);
    return true;
  }

  // Passes the names of the listing in progress up to and including the
  // next one equal to name (the nested walk finding its place again after a
  // subfolder): true then, and listNext() goes on after it.  False when no
  // further name is equal, the listing having failed as listNext() does
  // once it has returned "".  The same as calling listNext() until it gives
  // name or fails.
  virtual bool listSkipTo(std::string_view name) {
    for (;;) {
      const auto next = listNext();
      if (!next) return false;
      if (*next == name) return true;
    }
  }

  // A walk brackets its listings: beginWalk() before the first,
  // stopWalkAhead() once it has seen Stop (what it lists after that is its
  // way out), endWalk() after the last.  In between, an implementation may
  // read folders ahead of the walk and hold the walked folders open; every
  // listing still gives what the folder holds when listFirst is called.
  // endWalk() ends all such work before it returns: no thread and no open
  // folder of the walk remains, and the listing in progress is abandoned.
  virtual void beginWalk() {}
  virtual void stopWalkAhead() {}
  virtual void endWalk() {}

  // The attribute word of path: kFolderAttribute set for a real folder (the
  // path itself not being a symbolic link).  nullopt when the path cannot be
  // resolved.
  virtual std::optional<std::uint32_t> attributes(std::string_view path) = 0;

  // The length in bytes of the regular file at path (links followed),
  // measured in 64 bits.  nullopt when there is no such file.
  virtual std::optional<std::int64_t> length(std::string_view path) = 0;

  // Copies source to target, replacing an existing target.  The copy has
  // the source's access and modification times (as they were before the
  // copy read it) where the file system allows; a new copy gets the mode of
  // a new file of the user.  The target is the folder's own entry: a
  // symbolic link there is refused, never written through.  A replaced
  // target keeps its owner, group and mode: it is swapped at once for the
  // copy wherever that keeps them, also when it has other hard links (they
  // keep the old file), and written in place only where a new file could
  // not keep them (another user's file, a folder the user may not write).
  // Until the copy is whole nothing of it is visible in the folder, so a
  // program killed meanwhile leaves the old target whole (or, written in
  // place, what was written of the new one) and no temporary file.  Fails,
  // leaving both files intact, when the target is read-only (no owner write
  // bit, also for root), its folder is missing, the source cannot be read,
  // or source and target are the same file.  (The access ACL and user.*
  // extended attributes of a replaced target are kept like its mode.)
  virtual bool copyFile(std::string_view source, std::string_view target) = 0;

  // Removes the file at path.  Fails for a folder or a missing file.
  virtual bool deleteFile(std::string_view path) = 0;

  // True exactly when path names a regular file (links followed) that opens
  // for reading.  Never blocks; false for folders, FIFOs and devices.
  virtual bool canOpenForReading(std::string_view path) = 0;

  // --- Numbered record files ----------------------------------------------
  //
  // File numbers are small positive integers; one number holds one file at a
  // time.  Records are numbered from 1: record n occupies bytes
  // (n - 1) * length up to n * length - 1.  Every record is written to the
  // file at once, so a killed program leaves every record written so far.
  // A record file deleted or replaced while open stays usable through its
  // number (it is the file that was opened).

  // Opens (creating when absent, never truncating) path as record file
  // `number` with records of record_length bytes.  Fails when the number is in
  // use, the path is a folder or cannot be opened for reading and writing,
  // or the file is read-only (no owner write bit, also for root).  In a
  // folder that other users may write, a symbolic link at path is not
  // followed (the open fails): it may have been planted there.
  virtual bool openRecordFile(int number, std::string_view path, int record_length) = 0;

  // Opens the existing regular file at path as record file `number` for
  // reading only: a file the user may read but not write (mode 0444, a
  // read-only mount, also for root) opens as well.  writeRecord on the
  // number fails.  Fails when the number is in use, or the path names no
  // regular file that opens for reading; never creates a file.  Links are
  // treated as by openRecordFile.
  virtual bool openRecordFileForReading(int number, std::string_view path, int record_length) = 0;

  // What startRecordFile did.
  enum class StartedRecordFile {
    kStarted,        // a new empty file, open and locked for this writer
    kHeldElsewhere,  // another writer (here or in another program) holds it
    kFailed,         // it could not be replaced or created
  };

  // Starts a new, empty file at path as record file `number` for the one
  // writer of that path, replacing the file there.  Writers are kept apart
  // by an advisory lock (flock) that lives with the open file: the file
  // there is locked before it is replaced, and the new one is locked from
  // its creation until the number is closed, so that of two running
  // programs only one writes its records there; kHeldElsewhere when another
  // open file holds that lock, nothing changed.  A number (here or in
  // another program) that holds the replaced file goes on reading it.
  // kFailed, nothing changed, when the number is in use, the path is a
  // folder, or the old file cannot be removed or the new one created (a
  // read-only folder or mount, a missing folder).  The path is reached as
  // by openRecordFile.
  virtual StartedRecordFile startRecordFile(int number, std::string_view path,
                                            int record_length) = 0;

  // Writes bytes (record_length of them, or a whole number of records
  // together) as record n and those after it; fails for any other length,
  // for n below 1, when the number is not open, and when it was opened for
  // reading only.  Writing beyond the end of the file lengthens it (the gap
  // reads as zero bytes).  Records written together are as safe from a
  // killed program as records written one by one: the file is left ending
  // at a record's end, but for at most the one record that was being
  // written.  A failure part of the way leaves the records before it
  // written; the file's length tells how many.
  virtual bool writeRecord(int number, std::int64_t record, std::string_view bytes) = 0;

  // Reads record n: exactly record_length bytes; nullopt when the record does
  // not lie wholly inside the file or the number is not open.
  virtual std::optional<std::string> readRecord(int number, std::int64_t record) = 0;

  // Bytes of any length at a byte offset of the open record file `number`,
  // for a file whose entries have no fixed length: written at once as
  // writeRecord writes (fails for a negative offset, a number not open or
  // opened for reading only); read back exactly, nullopt when they do not
  // lie wholly inside the file.
  virtual bool writeBytes(int number, std::int64_t offset, std::string_view bytes) = 0;
  virtual std::optional<std::string> readBytes(int number, std::int64_t offset,
                                               std::int64_t count) = 0;

  // What tells this version of the open record file `number` from others:
  // equal stamps mean the same file, unwritten between them; a file written
  // since, or another file, gives another stamp.  nullopt when the number is
  // not open.
  virtual std::optional<std::string> openFileStamp(int number) = 0;

  // The length in bytes of the open record file `number`.
  virtual std::optional<std::int64_t> openFileLength(int number) = 0;

  // Closes every numbered file, giving up their locks.
  virtual void closeAll() = 0;

  // --- Whole small files (the settings file) ------------------------------
  //
  // In a folder that other users may write, a symbolic link at path is not
  // followed: reading gives nullopt, writing fails.  Elsewhere a link leads
  // to the file it names.

  // The bytes of the regular file at path; nullopt when absent or unreadable.
  // Files larger than max_bytes are refused (nullopt).
  virtual std::optional<std::string> readWholeFile(std::string_view path,
                                                   std::int64_t max_bytes) = 0;

  // Replaces the content of the file at path with bytes, creating it when
  // absent.  The file keeps itself (owner, group, mode, access ACL, user.*
  // extended attributes, other hard links):
  // where the folder allows it and the file is the user's with one link, a
  // temporary file is renamed over it, so a reader or a killed program sees
  // the old or the new content whole; otherwise it is written in place.
  // Nothing is forced to the disk: after a crash of the system the file may
  // hold the old content, or on some file systems be empty.  Fails, leaving
  // the file intact, when it is read-only (no owner write bit, also for
  // root), is not a regular file, or its folder is missing.
  virtual bool writeWholeFile(std::string_view path, std::string_view bytes) = 0;
};

// The settings file and the result list file, beside the program.
std::string settingsFilePath(const FileServices& files);
std::string resultListPath(const FileServices& files);
// The companion of the result list holding its paths longer than a record.
std::string longPathListPath(const FileServices& files);

}  // namespace rindova

#pragma once

// The main window's state record and the values both windows share.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/path_list.h"

namespace rindova {

struct MainState {
  std::int32_t FileCount = 0;  // records of the current result list
  bool Scanning = false;
  std::array<std::string, 99> PagePaths;  // cell n's path; entry 0 unused
  double PageCount = 0;
  double PageRest = 0;
  // Window fields, not locals of one page display: a page request that runs
  // inside another's yield leaves them where the interrupted one stops.
  std::int16_t RecNo = 0;
  std::int16_t Cell = 0;
  bool Hit = false;
  std::int32_t SizeFrom = 0;
  std::int32_t SizeTo = 0;
  // Bumped by every scan start and every page request: a fill they
  // interrupted (a page display, the scan's first page) sees it changed and
  // fills no further cell.
  std::uint64_t GridGeneration = 0;
  // False from Load until the start-up reload has finished: no scan may
  // share the result list file with it.
  bool ReloadDone = false;
  // Set when a record write of the last scan failed: that scan wrote no
  // further record (the file holds an unbroken prefix), and its pages come
  // from FileList.
  bool PagesFromMemory = false;
  // The cell the keyboard is on, in the grid's focus ring.
  int FocusedCell = 1;
  // The records of the last scan that its file keeps: all of them, or those
  // before the first write that failed.
  std::int32_t RecordsKept = 0;
  // The records a walk has found since its last write to the list file,
  // from record PendingFirst on: written together before the window next
  // handles its events (writePendingRecords), so the file is never behind
  // what the user has seen.
  std::string PendingRecords;
  std::int32_t PendingFirst = 0;
  // The bytes the last scan has written to the companion file of paths
  // longer than a record; -1 until it has started one.
  std::int64_t LongPathBytes = -1;
  // Set when the last scan found its result list held by another running
  // copy of the program, which is writing it: nothing was written.
  bool ListHeldElsewhere = false;
  // Each failure to keep a stored file is told once while the program runs.
  bool ListFailureTold = false;
  bool ListReplacedTold = false;
  // The stamp of the list file this window wrote or reloaded last
  // (FileServices::openFileStamp): a list file with another stamp holds
  // another window's results.
  std::optional<std::string> ListStamp;
  bool SettingsFailureTold = false;
};

// The module values shared by both windows, alive for the whole program.
struct SharedValues {
  PathList FileList;
  std::string ListRecord;
  std::int16_t CurX = 0;
  std::int16_t CurY = 0;
  std::string ViewPath;
  std::string CopyFolder;
};

}  // namespace rindova

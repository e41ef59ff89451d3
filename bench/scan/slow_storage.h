#pragma once

// Slow storage for the scan benchmark: slow_image_server (a FUSE file
// system of one file) serves a cold file system's image with every read
// delayed, and the cold file system's loop device is attached to that file,
// so each command still starts with nothing cached and each block read
// waits as on a disk or share far away.  Needs /dev/fuse and the server
// built beside the benchmark.

#include <sys/types.h>

#include <memory>
#include <string>

#include "bench/scan/cold_file_system.h"

namespace rindova::bench {

class SlowStorage {
 public:
  // Serves cold's image with reads delayed by delay_us and attaches cold to
  // it; nullptr with *why_not set when this machine cannot.
  static std::unique_ptr<SlowStorage> make(ColdFileSystem& cold, const std::string& scratch,
                                           long delay_us, std::string* why_not);
  // Attaches cold to its own image again and ends the server.
  ~SlowStorage();
  SlowStorage(const SlowStorage&) = delete;
  SlowStorage& operator=(const SlowStorage&) = delete;

 private:
  SlowStorage(ColdFileSystem& cold, pid_t server, std::string mount_point);
  void endServer();

  ColdFileSystem& cold_;
  pid_t server_;
  std::string mount_point_;
};

}  // namespace rindova::bench

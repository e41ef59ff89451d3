/*
 * Creates an ext4 image, attaches it to a loop device and mounts it on demand, each through a
 * child process whose exit status 0 means success. make() returns an object with its device
 * attached but nothing mounted, so mount() must come before path() is used. device_ and mounted_
 * carry the state between calls, and attach() swaps the backing file while the mount point stays
 * the same.
 */
#include "bench/scan/cold_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "bench/common/child_process.h"

namespace rindova::bench {
namespace {

bool run(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
  return runProcess(argv, output).exit_status == 0;
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::unique_ptr<ColdFileSystem> ColdFileSystem::make(const std::string& scratch, long long bytes,
                                                     long long inodes, std::string* why_not) {
  if (::geteuid() != 0) {
    *why_not = "not root (loop devices and mount need it)";
    return nullptr;
  }
  if (::access("/dev/loop-control", F_OK) != 0) {
    *why_not = "no loop devices (/dev/loop-control is missing)";
    return nullptr;
  }
  const std::string image = scratch + "/cold.ext4";
  const std::string mount_point = scratch + "/cold";
  const std::string out = scratch + "/cold.out";
  // Cutting an existing image to zero drops its old contents; when that fails, for instance
  // because there is no file yet, fopen creates one.
  if (::truncate(image.c_str(), 0) != 0) {
    if (std::FILE* f = std::fopen(image.c_str(), "w")) std::fclose(f);
  }
  // Growing the empty file sets its length without writing data, so it starts sparse.
  if (::truncate(image.c_str(), bytes) != 0) {
    *why_not = "cannot make the image file " + image;
    return nullptr;
  }
  // Every inode table written now: no lazy initialisation writes during the runs.
  if (!run({"mkfs.ext4", "-q", "-F", "-N", std::to_string(inodes), "-E",
            "lazy_itable_init=0,lazy_journal_init=0", image})) {
    *why_not = "mkfs.ext4 failed (is e2fsprogs installed?)";
    ::unlink(image.c_str());
    return nullptr;
  }
  // With --show, losetup prints the device it chose; that line is caught in out and read back
  // below.
  if (!run({"losetup", "--find", "--show", "--direct-io=on", image}, out)) {
    *why_not = "losetup found no free loop device";
    ::unlink(image.c_str());
    return nullptr;
  }
  const std::string device = firstLine(out);
  ::unlink(out.c_str());
  ::mkdir(mount_point.c_str(), 0755);
  return std::unique_ptr<ColdFileSystem>(new ColdFileSystem(image, device, mount_point));
}

ColdFileSystem::ColdFileSystem(std::string image, std::string device, std::string mount_point)
    : image_(std::move(image)), device_(std::move(device)), mount_point_(std::move(mount_point)) {}

// Order matters: the file system is unmounted before its device is detached, and the image goes
// last.
ColdFileSystem::~ColdFileSystem() {
  unmount();
  if (!device_.empty()) run({"losetup", "--detach", device_});
  ::unlink(image_.c_str());
  ::rmdir(mount_point_.c_str());
}

bool ColdFileSystem::mount() {
  if (!mounted_ && !device_.empty()) {
    // Mounting twice runs the command once, and a failed mount leaves mounted_ false so a later
    // call can retry.
    mounted_ = run({"mount", "-t", "ext4", "-o", read_only_ ? "ro" : "rw", device_, mount_point_});
  }
  return mounted_;
}

bool ColdFileSystem::attach(const std::string& backing, bool read_only) {
  unmount();
  if (!device_.empty()) run({"losetup", "--detach", device_});
  // Cleared before the new attempt, so if losetup fails the device stays empty and mount() has
  // nothing to run on.
  device_.clear();
  read_only_ = read_only;
  const std::string out = image_ + ".out";
  std::vector<std::string> argv = {"losetup", "--find", "--show", "--direct-io=on"};
  if (read_only) argv.push_back("--read-only");
  argv.push_back(backing);
  if (run(argv, out)) device_ = firstLine(out);
  ::unlink(out.c_str());
  return !device_.empty();
}

bool ColdFileSystem::unmount() {
  // A failed umount keeps mounted_ true, so the next call tries again.
  if (mounted_) mounted_ = !run({"umount", mount_point_});
  return !mounted_;
}

}  // namespace rindova::bench

#pragma once

// A file system that can be made cold before every command: an ext4 image
// in the scratch folder on a loop device with direct I/O (so the host's page
// cache holds none of it), mounted for one command at a time.  Unmounting
// drops every cached folder, inode and block of it; the next mount starts
// cold.  Needs root, loop devices, mkfs.ext4, losetup and mount.

#include <memory>
#include <string>

namespace rindova::bench {

class ColdFileSystem {
 public:
  // An empty image of `bytes` with room for `inodes` files and folders,
  // attached to a free loop device; nullptr with *why_not set when the
  // machine cannot give one.
  static std::unique_ptr<ColdFileSystem> make(const std::string& scratch, long long bytes,
                                              long long inodes, std::string* why_not);
  ~ColdFileSystem();
  ColdFileSystem(const ColdFileSystem&) = delete;
  ColdFileSystem& operator=(const ColdFileSystem&) = delete;

  // Where it is mounted while mounted.
  const std::string& path() const { return mount_point_; }
  const std::string& device() const { return device_; }
  const std::string& image() const { return image_; }
  bool mount();
  bool unmount();
  // Serves the file system from `backing` from now on (a file holding the
  // image's bytes, such as the image itself or a slow server of it),
  // read-only when asked; unmounted first.  False, with no device attached,
  // when the loop device would not take it.
  bool attach(const std::string& backing, bool read_only);

 private:
  ColdFileSystem(std::string image, std::string device, std::string mount_point);

  std::string image_;
  std::string device_;
  std::string mount_point_;
  bool mounted_ = false;
  bool read_only_ = false;
};

}  // namespace rindova::bench

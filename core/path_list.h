#pragma once

// FileList: the paths matched by the current scan, at indexes 1 to size();
// index 0 stays empty.  The paths are kept end to end in one buffer, so a
// million matches cost little more than their bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rindova {

class PathList {
 public:
  PathList() { ends_.push_back(0); }

  // Number of the highest used index (the paths are 1..count()).
  std::size_t count() const { return ends_.size() - 1; }

  // The path at index n, "" for 0 or an index beyond count().
  std::string_view at(std::size_t n) const {
    if (n == 0 || n > count()) return {};
    return std::string_view(bytes_).substr(ends_[n - 1], ends_[n] - ends_[n - 1]);
  }

  void append(std::string_view path) {
    bytes_.append(path);
    ends_.push_back(bytes_.size());
  }

  void clear() {
    bytes_.clear();
    ends_.assign(1, 0);
  }

  // Bytes held, for the memory benchmark.
  std::size_t capacityBytes() const {
    return bytes_.capacity() + ends_.capacity() * sizeof(std::uint64_t);
  }

 private:
  std::string bytes_;
  std::vector<std::uint64_t> ends_;
};

}  // namespace rindova

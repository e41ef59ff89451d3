#pragma once

// The decoded pictures of the cells seen lately, so that a page shown
// again, or the next page decoded while the window was idle, fills at once.
//
// A picture is kept under its path's bytes together with the identity of
// the file it was decoded from (file_identity.h), and is given back only
// for the same identity: a file changed or replaced since is decoded
// again, so a cell shows what a fresh decode of the file shows now.  Only
// whole decodes are kept; a file that could not be decoded is tried anew
// each time.
//
// Bounded by a number of pictures; the one used longest ago goes first.
// Not thread-safe: the cell prefetcher holds it under its lock.

#include <QImage>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "pictures/file_identity.h"

namespace rindova::qt {

class CellCache {
 public:
  explicit CellCache(std::size_t capacity);

  // The picture kept for path when it was decoded from the file as
  // `identity` describes it; counts as a use.
  std::optional<QImage> find(const std::string& path, const FileIdentity& identity);
  // Keeps a whole decode of path (a null picture is not kept), replacing
  // what was kept for it.
  void store(const std::string& path, const FileIdentity& identity, QImage picture);

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  struct Entry {
    std::string path;
    FileIdentity identity;
    QImage picture;
  };

  std::size_t capacity_;
  // Most recently used first.
  std::list<Entry> entries_;
  std::unordered_map<std::string, std::list<Entry>::iterator> by_path_;
};

}  // namespace rindova::qt

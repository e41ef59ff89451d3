/*
 * A recency list owns the pictures and a map finds each by path; insertions and removals touch
 * both, so a lookup never meets a removed node.
 */
#include "pictures/cell_cache.h"

#include <utility>

namespace rindova::qt {

CellCache::CellCache(std::size_t capacity) : capacity_(capacity) {}

std::optional<QImage> CellCache::find(const std::string& path, const FileIdentity& identity) {
  const auto it = by_path_.find(path);
  if (it == by_path_.end()) return std::nullopt;
  if (it->second->identity != identity) {
    // The file has changed: what was kept can never be shown again.
    entries_.erase(it->second);
    by_path_.erase(it);
    return std::nullopt;
  }
  // Splicing relinks the node without copying it, so the iterator in the map stays valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return entries_.front().picture;
}

void CellCache::store(const std::string& path, const FileIdentity& identity, QImage picture) {
  if (picture.isNull() || capacity_ == 0) return;
  if (const auto it = by_path_.find(path); it != by_path_.end()) {
    entries_.erase(it->second);
    by_path_.erase(it);
  }
  entries_.push_front(Entry{path, identity, std::move(picture)});
  by_path_[path] = entries_.begin();
  while (entries_.size() > capacity_) {
    // The key is read from the node, so the map entry goes first.
    by_path_.erase(entries_.back().path);
    entries_.pop_back();
  }
}

}  // namespace rindova::qt

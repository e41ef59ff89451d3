/*
 * Keeps objects in a fixed number of slots, with a min-heap of the free indices beside them. An
 * index is in the heap exactly while its slot is empty, and add and remove change both together.
 */
#include "pictures/wmf/wmf_objects.h"

#include <algorithm>
#include <utility>

namespace rindova::qt::wmf {

ObjectTable::ObjectTable(int size) : slots_(static_cast<size_t>(std::clamp(size, 0, 65535))) {
  std::vector<int> all(slots_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  free_ = std::priority_queue<int, std::vector<int>, std::greater<int>>(std::greater<int>(),
                                                                        std::move(all));
}

bool ObjectTable::add(Object object) {
  if (free_.empty()) return false;
  // The smallest free index: after slots 2 and 0 are freed, the next object takes 0.
  const int index = free_.top();
  free_.pop();
  slots_[static_cast<size_t>(index)] = std::move(object);
  return true;
}

const Object* ObjectTable::at(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return nullptr;
  const auto& slot = slots_[static_cast<size_t>(index)];
  return slot ? &*slot : nullptr;
}

void ObjectTable::remove(int index) {
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return;
  auto& slot = slots_[static_cast<size_t>(index)];
  // Freeing an empty slot again would put its index in the heap twice, and two later objects would
  // share it.
  if (!slot) return;
  slot.reset();
  free_.push(index);
}

}  // namespace rindova::qt::wmf

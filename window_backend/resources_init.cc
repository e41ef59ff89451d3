#include "window_backend/resources_init.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerRindovaResources() { Q_INIT_RESOURCE(resources); }

namespace rindova::qt {

void initResources() {
  static std::once_flag once;
  std::call_once(once, registerRindovaResources);
}

}  // namespace rindova::qt

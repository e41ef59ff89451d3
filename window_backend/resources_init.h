#pragma once

// The compiled-in resources of the Qt side (resources.qrc): the six state
// pictures under ":/rindova/state/", the pointer images under
// ":/rindova/pointers/" and the application icon ":/rindova/rindova.svg".
// They live in a static library, so they are registered explicitly: call
// initResources() before reading any of them (repeated calls are harmless).

namespace rindova::qt {

void initResources();

}  // namespace rindova::qt

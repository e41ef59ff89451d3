#pragma once

// The two child modes of the start-up measure.  Each prints "ready" on its
// standard output once its window has been painted with what it shows at
// start, then its own timings ("phase <name> <ms since main>") and ends.

#include <string>

namespace rindova::bench {

// The program's start: MainWindow::start(), its Timer1 after 100 ms, the
// start-up reload filling page 1 from the result list in app_folder, then
// one paint of the whole window.
int startupChild(const std::string& app_folder);

// A bare Qt window of the main window's client size: shown, painted once.
// With a label, the window also shows one line of Japanese text in the
// main window's font, so it pays what every window with text pays at its
// start (the font database, a font engine).
int bareChild(bool with_label);

}  // namespace rindova::bench

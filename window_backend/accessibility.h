#pragma once

// What a screen reader learns of the custom widgets through Qt's
// accessibility (AT-SPI on Linux): the skinned button is a push button named
// by its caption, with a press action that clicks it as the keyboard does
// (none while disabled, and it reads as disabled); the framed panel is a
// group, named as the layout names it; an image cell is a graphic named by
// the path it shows; a picture box is a graphic named as the layout names it
// or by its picture's path; a window is a window named by its title.
// Standard widgets (labels, text boxes, check boxes) have Qt's own.

namespace rindova::qt {

// Registers the interfaces; once per program, before the first window.
void installAccessibility();

}  // namespace rindova::qt

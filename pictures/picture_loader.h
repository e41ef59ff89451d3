#pragma once

// The picture loader: a BMP, JPEG, GIF, ICO or WMF file decoded into a
// QImage, for a thumbnail cell or for the viewer.
//
// The kind is told by the file's content, never by its name (a ".jpg" that
// holds a BMP shows as that BMP): BMP (every depth, RLE4/RLE8, bitfields,
// core headers), JPEG (baseline, progressive, grey, CMYK), GIF (the first
// frame), ICO (PNG and BMP entries) through Qt's image readers, WMF through
// the project's own player (pictures/wmf).  Other kinds Qt could read
// (PNG, XPM, ...) are not pictures here.
//
// Cell: the picture comes back already stretched to exactly the cell's side
// in screen pixels (32 x 32 on a screen of ratio 1, 64 x 64 at ratio 2;
// aspect not kept, smooth filter).  A JPEG is shrunk while it is decoded;
// an icon uses the entry nearest the cell (then the larger, then the first);
// a WMF is played straight onto the cell's frame.
// Viewer: the natural size; an icon uses its largest entry.
// Both are upright (a JPEG's EXIF orientation applied, so the viewer's size
// is the upright one) and in sRGB (a picture with a colour profile is
// converted from it; one without is taken as sRGB).
// The picture may hold alpha (icons, GIF transparency); the holder draws it
// over its own background.  A WMF is drawn on its page, white, as editors
// show it: a cell's picture comes on white already; the viewer's keeps its
// undrawn parts transparent (a large frame costs only what its records
// draw, where the page would make every pixel real) and names its page
// (pageColour), which the picture box lays under it.
// A truncated file gives what its decoder could decode before the end.
//
// Bounds (the numbers and their reasons are in picture_limits.h):
// - one decode may allocate at most kPictureAllocationLimitMiB for its
//   picture, Qt's allocation limit, which the loader raises for the whole
//   process from Qt's 128 MiB on first use;
// - all decodes in flight share kDecodeBudgetBytes (decode_budget.h), each
//   charged before it allocates what its decoder will really hold, as the
//   file's own headers tell it (picture_header.h): a progressive or
//   arithmetic-coded JPEG keeps all its coefficients, an icon entry is as
//   large as its PNG or bitmap header says, whatever the directory claims;
// - an uncompressed BMP, or a bitmap icon entry, whose header declares more
//   pixels than its file can hold is refused before allocation
//   (dib_header.h);
// - every header walk is linear in the file: a JPEG with more markers of the
//   kinds Qt's reader keeps in a list than kMaxKeptJpegMarkers is handed to
//   it without the extra ones;
// - a decode ends by its deadline (a cell's or the viewer's time unless
//   given): reading stops there and the picture cannot be loaded; a WMF is
//   read whole only up to kMaxWmfFileBytes, and plays within the bounds of
//   pictures/wmf/wmf_limits.h and the deadline, keeping what it drew.
//
// Paths are bytes (Linux names need not be UTF-8) and are opened as given.
// Thread-safe: may run on any thread.

#include <QColor>
#include <QImage>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "pictures/deadline.h"
#include "pictures/picture_limits.h"

namespace rindova::qt {

enum class PictureUse { Cell, Viewer };

inline constexpr int kCellSide = 32;

// The picture of the file at path; a null QImage when there is no such
// regular file or it cannot be decoded by the deadline (by default
// kCellDecodeTime or kViewerDecodeTime from now).  `cell_side` is the side
// of a cell's picture in pixels (cellSideFor gives it for a screen).
QImage decodePicture(const std::string& path, PictureUse use, int cell_side = kCellSide);
// A stop asked of `stop` ends the decode as its deadline would (a cell
// whose page has gone, a viewer that gave up waiting).
QImage decodePicture(const std::string& path, PictureUse use, int cell_side, Deadline deadline,
                     const std::stop_token& stop = {});

// The colour of the page a picture is to be shown on (a WMF's white), or
// nullopt for a picture shown on its holder's background.
std::optional<QColor> pageColour(const QImage& picture);

// The side at which a 32 x 32 cell is decoded on a screen of the given
// device pixel ratio: one picture pixel to one screen pixel.
int cellSideFor(double pixel_ratio);

}  // namespace rindova::qt

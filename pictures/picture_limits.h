#pragma once

// The bounds of the picture loader, in one place, each with its reason.
// The metafile player's own bounds of work are in wmf/wmf_limits.h.
// Figures quoted are from bench/hostile and bench/page on the project's
// 15-core build machine (bench/README.md).

#include <chrono>
#include <cstdint>

namespace rindova::qt {

// Pixel memory one decode may allocate for its picture: Qt's allocation
// limit, raised for the whole process from Qt's 128 MiB on first use (a
// 9000 x 6000 photograph needs 206 MiB at natural size).
inline constexpr int kPictureAllocationLimitMiB = 1024;

// What all decodes in flight may hold together (decode_budget.h).  Each
// charges what its decoder really holds (decode_charge.h) before the
// decoder allocates; a decode whose charge alone is more is refused, so the
// process never holds more than the budget for decoding, plus the pictures
// shown.  The budget is a quarter of the memory the process may use
// (memory_allowance.h: its cgroup's limits, the memory available, its
// address-space limit), at most 1 GiB (a 9000 x 6000 photograph needs
// 206 MiB at natural size) and at least 32 MiB (every cell of a page of
// photographs, one at a time).  Under a 512 MiB cgroup it is 128 MiB, where
// ordinary use (98 photographs a page) peaks at 150 MiB in all.
inline constexpr std::int64_t kMaxDecodeBudgetBytes = std::int64_t{1024} << 20;
inline constexpr std::int64_t kLeastDecodeBudgetBytes = std::int64_t{32} << 20;
inline constexpr std::int64_t kDecodeBudgetFraction = 4;

// The longest a cell waits for its picture, and the viewer for its own: a
// decode that has not ended by then is given up, and the cell or the viewer
// shows what it shows for a file that cannot be decoded.  A 24-megapixel
// photograph takes about 0.1 s for a cell and 0.6 s (progressive) for the
// viewer, so the limits leave a real photograph several times its need.
inline constexpr std::chrono::milliseconds kCellDecodeTime{1000};
inline constexpr std::chrono::milliseconds kViewerDecodeTime{2000};
// Of the viewer's time, what its window takes to be built and painted
// around the picture (a few milliseconds): the viewer waits for its decode
// the rest, so that it opens within kViewerDecodeTime in all.
inline constexpr std::chrono::milliseconds kViewerWindowTime{50};
// Once the fill of a page has given up a cell, it waits for the page's
// other cells this much longer at most; those not ready by then receive
// their pictures when their decodes end, each still given up after its
// own kCellDecodeTime of decoding.  A page of files that all take too long
// (98 progressive JPEGs whose scans repeat) so takes about two cell times,
// where it took one cell time for every few cells (a wave of workers).
inline constexpr std::chrono::milliseconds kPageGivenUpWait{1000};
// A cell given up on still receives its picture when the decode ends by
// this time (a 16,000 x 16,000 progressive photograph takes a few seconds),
// unless its page is left first (cell_prefetcher.h).
inline constexpr std::chrono::milliseconds kLateCellDecodeTime{20000};

// The most a progressive or multi-scan JPEG's reader is given at once
// (deadline_window_buffer.h), so that it looks at the deadline and the stop
// again soon: from 4 KiB at a time, a progressive file of 3,000 x 3,000
// whose scans of a few dozen bytes each pass over the whole picture ran 0.7
// to 0.9 s past a stop between two such reads.  A 24-megapixel photograph is read in some
// 10,000 pieces, at no cost that can be measured.
inline constexpr std::int64_t kDeadlineReadBytes = 512;

// Files read whole into memory before decoding (JPEG, GIF and ICO, whose
// headers are walked first; a WMF, which is played from memory).  A larger
// file of these kinds cannot be loaded.
inline constexpr std::int64_t kMaxReadFileBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t kMaxWmfFileBytes = std::int64_t{128} << 20;

// A JPEG is handed to its reader from memory a window of this many bytes
// at a time, the deadline looked at before each (deadline_window_buffer.h):
// libjpeg-turbo decodes a photograph 8 to 10 % faster from windows this
// large than from 4 KiB reads.  A single-scan picture's window holds at most
// 512 Ki blocks at kJpegLeastBitsPerBlock; a progressive or multi-scan one,
// whose later scans can each pass over every block in a few bytes, is
// handed kDeadlineReadBytes at a time.
inline constexpr std::int64_t kJpegWindowBytes = std::int64_t{64} << 10;

// Icon entries are decoded whole in memory by Qt's reader, out of reach of
// the deadline; a side above this (real icons go to 256, a few to 1024)
// cannot be loaded.  A 4096 x 4096 PNG entry takes about 0.3 s.
inline constexpr int kMaxIconEntrySide = 4096;

// Bits of a JPEG file for each 8 x 8 block its frame declares.  Every
// Huffman-coded block takes at least one bit (its first DC code), and a
// real photograph several; a file cut short is decoded as far as its data
// goes (the rest grey) while it keeps this proportion.  Below it (a 1 KB
// file claiming 65,500 x 65,500), the decoder would spend seconds on blocks
// that have no data, where no deadline reaches it: such a file cannot be
// loaded.
inline constexpr std::int64_t kJpegLeastBitsPerBlock = 1;

// JPEG markers the image reader keeps in a list (comments, APP1, APP2) and
// appends to one by one, walking the list each time: n markers cost n^2/2
// steps (50,000 comments: 12 s).  A file with more than this many is given
// to the reader without its comments and with the first kKeptJpegMarkers
// APP1 and APP2 markers only (an ICC profile takes at most 255 APP2
// markers; the picture itself is untouched).
inline constexpr int kMaxKeptJpegMarkers = 1024;
inline constexpr int kKeptJpegMarkers = 256;

}  // namespace rindova::qt

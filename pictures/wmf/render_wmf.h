#pragma once

// Windows Metafile (WMF) pictures, rendered by the project's own player
// (wmf_player.h) onto a QPainter.
//
// Why a player of our own: Qt has no WMF reader, and the library Debian
// offers draws without anti-aliasing, stretches the content over the frame,
// cannot draw Japanese text, and crashes on some damaged files.  This one
// draws anti-aliased, keeps the frame the file declares, decodes text in
// the font's code page (CP932 for Shift_JIS), and holds every file to the
// bounds of wmf_limits.h.
//
// The picture is ARGB; what the file does not draw stays transparent.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>
#include <stop_token>

#include "pictures/deadline.h"

namespace rindova::qt {

// The metafile rendered at its natural size (wmf_frame.h); a null image
// when `bytes` is not a metafile or declares no frame.
QImage renderWmf(const QByteArray& bytes);

// The metafile's frame stretched onto `size` pixels (aspect not kept); a
// null image as above, or for a size outside 1..16384 in either axis.
// Playing stops at `deadline`, or once `stop` is asked, keeping what was
// drawn by then; a bitmap record's decode stops there too.
QImage renderWmf(const QByteArray& bytes, QSize size, Deadline deadline = kNoDeadline,
                 const std::stop_token& stop = {});

// The natural size, without rendering; nullopt as for a null image.
std::optional<QSize> wmfNaturalSize(const QByteArray& bytes);

}  // namespace rindova::qt

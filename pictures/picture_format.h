#pragma once

// The kind of a picture file, told from its first bytes.

#include <QByteArrayView>

namespace rindova::qt {

enum class PictureFormat { Unknown, Bmp, Jpeg, Gif, Ico, Cur, Wmf };

// The kind whose signature `head` (at least the first 32 bytes of the file,
// or all of a shorter file) begins with.
PictureFormat sniffPictureFormat(QByteArrayView head);

}  // namespace rindova::qt

#pragma once

// Qt's readers can return an indexed picture (a damaged BMP, GIF or icon)
// whose pixels name colours past the end of its colour table; scaling or
// drawing such a picture reads past the table and crashes.  Every indexed
// picture the loader hands on has a full table instead: the colours it
// lacked are transparent black.

#include <QImage>

namespace rindova::qt {

QImage withFullColourTable(QImage image);

}  // namespace rindova::qt

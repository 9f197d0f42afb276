#pragma once
// Pictures handed to the window by the clipboard (Ctrl+V) or by a drop: the
// image data itself, or files (local URLs) holding images. Each picture is
// scanned once as a whole; see TF_WebCamPhoto::ScanPictures.

#include "Bitmap.h"

#include <QImage>
#include <QList>
#include <QString>

class QMimeData;

namespace ruvqr::app {

struct TPictures {
  QList<QImage> Images;   // pictures that could be read
  QStringList Unreadable; // files named that are not readable pictures
};

// True when `mime` offers image data or local files (for a drop: accept it).
bool OffersPictures(const QMimeData *mime);
// The pictures `mime` offers: its image data, else each local file it names.
TPictures PicturesOf(const QMimeData *mime);
// The picture as a 24-bit bitmap for the engine (empty for a null image).
TBitmap BitmapOf(const QImage &image);

} // namespace ruvqr::app

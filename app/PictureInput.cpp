#include "PictureInput.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace ruvqr::app {

namespace {

// Pictures larger than this (in pixels) are not decoded: a scan of such a
// picture would take long and its memory could be more than the machine has.
constexpr qint64 kMaxPixels = 50'000'000;

QImage ReadPicture(const QString &path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
    return QImage();
  return reader.read();
}

} // namespace

bool OffersPictures(const QMimeData *mime) {
  if (mime == nullptr)
    return false;
  if (mime->hasImage())
    return true;
  const QList<QUrl> urls = mime->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

TPictures PicturesOf(const QMimeData *mime) {
  TPictures pictures;
  if (mime == nullptr)
    return pictures;
  if (mime->hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (!image.isNull() && qint64(image.width()) * image.height() <= kMaxPixels) {
      pictures.Images.append(image);
      return pictures;
    }
  }
  for (const QUrl &url : mime->urls()) {
    if (!url.isLocalFile())
      continue;
    const QString path = url.toLocalFile();
    const QImage image = QFileInfo(path).isFile() ? ReadPicture(path) : QImage();
    if (image.isNull())
      pictures.Unreadable.append(QFileInfo(path).fileName());
    else
      pictures.Images.append(image);
  }
  return pictures;
}

TBitmap BitmapOf(const QImage &image) {
  if (image.isNull())
    return TBitmap();
  // A transparent background is paper: white, as a viewer shows it.
  QImage opaque = image;
  if (image.hasAlphaChannel()) {
    opaque = QImage(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
  }
  // Qt's BGR888 holds B, G, R in memory, like TBitmap's rows.
  const QImage bgr = opaque.convertToFormat(QImage::Format_BGR888);
  TBitmap bitmap(bgr.width(), bgr.height());
  const auto rowBytes = static_cast<std::size_t>(bgr.width()) * 3;
  for (int y = 0; y < bgr.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), rowBytes);
  return bitmap;
}

} // namespace ruvqr::app

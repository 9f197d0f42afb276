#include "PreviewImage.h"

#include <QPainter>

namespace ruvqr::app {

QImage WrapBitmap(TBitmap &bitmap) {
  if (bitmap.Empty())
    return QImage();
  // Bytes B, G, R per pixel in memory order are Qt's BGR888.
  return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                QImage::Format_BGR888);
}

TPreviewImage::TPreviewImage(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TPreviewImage::SetFrame(TBitmap &&frame) {
  if (frame.Empty())
    return;
  if (frame.PixelFormat() != TPixelFormat::pf24bit)
    frame.SetPixelFormat(TPixelFormat::pf24bit);
  FFrame = std::move(frame);
  FImage = WrapBitmap(FFrame);
  update();
}

void TPreviewImage::SetMirrored(bool mirrored) {
  if (mirrored == FMirrored)
    return;
  FMirrored = mirrored;
  update();
}

void TPreviewImage::Clear() {
  FImage = QImage();
  FFrame = TBitmap();
  update();
}

void TPreviewImage::SetHint(const QString &hint) {
  if (hint == FHint)
    return;
  FHint = hint;
  update();
}

QImage TPreviewImage::Picture() const {
  return FMirrored ? FImage.mirrored(true, false) : FImage.copy();
}

void TPreviewImage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (FImage.isNull()) {
    if (!FHint.isEmpty()) {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, FHint);
    }
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Stretched proportionally into the widget, from its top-left corner.
  const QSize fitted = FImage.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint(0, 0), fitted);
  if (FMirrored) {
    // Mirror through the painter: source (0, 0, W, H) onto (W, 0, 0, H).
    painter.translate(fitted.width(), 0);
    painter.scale(-1, 1);
  }
  painter.drawImage(target, FImage);
}

} // namespace ruvqr::app

#include "PreviewImage.h"

#include <QPainter>
#include <QPen>
#include <QTimer>

#include <memory>
#include <utility>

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
  // Owned by this widget through Qt's parent-child ownership.
  FOutlineTimer = std::make_unique<QTimer>(this).release();
  FOutlineTimer->setSingleShot(true);
  FOutlineTimer->setInterval(kOutlineMs);
  connect(FOutlineTimer, &QTimer::timeout, this, [this] {
    FOutlines.clear();
    update();
  });
}

void TPreviewImage::ShowOutlines(std::vector<QPolygonF> outlines, QSize frameSize) {
  FOutlines = std::move(outlines);
  FOutlineFrameSize = frameSize;
  FOutlineTimer->start(); // restarts: the second counts from now
  update();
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

  // The outlines, in frame coordinates, through the same mirroring and the
  // frame's scale (dropped when the frame changed size since the scan).
  if (FOutlines.empty() || FImage.size() != FOutlineFrameSize)
    return;
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.scale(static_cast<qreal>(fitted.width()) / FImage.width(),
                static_cast<qreal>(fitted.height()) / FImage.height());
  QPen pen(Qt::green);
  pen.setCosmetic(true); // as wide at every preview scale
  pen.setWidth(3);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const QPolygonF &outline : FOutlines) {
    if (outline.size() >= 3)
      painter.drawPolygon(outline);
    else if (outline.size() == 2)
      painter.drawLine(outline[0], outline[1]);
    else if (outline.size() == 1)
      painter.drawPoint(outline[0]);
  }
}

} // namespace ruvqr::app

#pragma once
// TPreviewImage: the preview picture (Image1). It keeps the newest frame and
// draws it scaled proportionally into its own size, mirrored left to right on
// request. The frame's pixels are wrapped, not copied: the only copy of a
// preview frame is the one the grabber makes. Over the frame it outlines, in
// green and for about a second, the symbols the last scan read.

#include "Bitmap.h"

#include <QImage>
#include <QPolygonF>
#include <QWidget>

#include <vector>

class QTimer;

namespace ruvqr::app {

class TPreviewImage : public QWidget {
  Q_OBJECT
public:
  explicit TPreviewImage(QWidget *parent = nullptr);

  // Takes the frame over (24-bit B, G, R rows); an empty frame keeps the
  // previous picture.
  void SetFrame(TBitmap &&frame);
  void SetMirrored(bool mirrored);
  bool Mirrored() const { return FMirrored; }
  // Drops the frame: the hint (if any) shows instead.
  void Clear();
  // A text shown centred while there is no frame (for example why there is
  // none); empty for none.
  void SetHint(const QString &hint);
  const QString &Hint() const { return FHint; }

  // The frame as it is shown (mirrored when switched on), at frame size.
  QImage Picture() const;
  // The frame as taken (a view of the held pixels, valid until the next SetFrame).
  const QImage &FrameImage() const { return FImage; }

  // Outlines the symbols a scan read: polygons (a segment for a symbol read
  // along one row) in the coordinates of a frame of `frameSize`, drawn
  // scaled and mirrored with the frame while the frame shown has that size.
  // They replace the outlines shown before and go after kOutlineMs.
  void ShowOutlines(std::vector<QPolygonF> outlines, QSize frameSize);
  const std::vector<QPolygonF> &Outlines() const { return FOutlines; }
  static constexpr int kOutlineMs = 1000;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TBitmap FFrame;
  QImage FImage; // wraps FFrame's pixels
  bool FMirrored = false;
  QString FHint;
  std::vector<QPolygonF> FOutlines; // frame coordinates
  QSize FOutlineFrameSize;
  QTimer *FOutlineTimer = nullptr; // ends the outlines; owned as a child
};

// A QImage sharing `bitmap`'s pixels (no copy); valid while `bitmap` lives
// unchanged. `bitmap` must be 24-bit.
QImage WrapBitmap(TBitmap &bitmap);

} // namespace ruvqr::app

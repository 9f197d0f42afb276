#pragma once
// Where a read symbol is, as the preview outlines it: the engine's points of
// a result (finder centres and alignment pattern of a QR Code, the corners of
// a 2-D symbol, the ends of the rows read across a linear symbol) turned into
// one outline in the frame's coordinates.

#include "ResultPoint.h"

#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QString>

#include <vector>

namespace ruvqr::app {

// The outline of `points` moved by `offset` (where the scanned crop lies in
// the frame): their convex hull when they span an area; the segment between the two points farthest
// apart when they lie on one line (a linear symbol read along one row); the point itself for one
// point; empty for none. Missing points are skipped.
QPolygonF SymbolOutline(const TResultPointArray &points, QPointF offset);

// A QR Code found by a one-symbol scan carries its three finder centres
// (bottom-left, top-left, top-right) first, and perhaps its alignment
// pattern: the outline is the parallelogram the centres span, moved by
// `offset`, which covers the symbol but for the 3.5 modules around it. With
// fewer than three points, SymbolOutline.
QPolygonF FinderCentresOutline(const TResultPointArray &points, QPointF offset);

// One symbol a scan read: its text and its outline in frame coordinates.
struct TScannedSymbol {
  QString text;
  QPolygonF outline;
  // The human-readable form of its GS1 data, or empty.
  QString gs1Hri;
};

// What one scan read, in reading order, and whether it asked for every
// symbol (the "複数読み取り" box was ticked when it started).
struct TScanReading {
  bool several = false;
  QSize frameSize; // of the frame the outlines belong to
  std::vector<TScannedSymbol> symbols;
};

} // namespace ruvqr::app

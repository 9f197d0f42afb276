#pragma once
// TNewTextFilter: decides which texts of a scan become rows of the result
// list when the window reads every symbol of a scan ("複数読み取り").
//
// Two codes held steady in the scan square are read by every scan, in an
// order that may change from scan to scan, and now and then one of them is
// missed. Each must become one row, and they must never alternate. A text of
// a scan is therefore a repeat when
//  - it equals the list's last row (as the one-symbol mode has it),
//  - the previous scan read it,
//  - the latest scan that added rows added it (so a code missed by one scan
//    is not added again by the next one that reads it), or
//  - it came earlier in the same scan (two symbols with the same text).
// Only scans that read something count as scans here: a scan that read
// nothing never reaches the list, in either mode, so a code taken away and
// shown again is not added again.

#include <QString>
#include <QStringList>

namespace ruvqr::app {

class TNewTextFilter {
public:
  // The texts of `scan` (in its reading order) that are new, in that order;
  // `lastRow` is the list's last row before this scan (empty for an empty
  // list). Empty texts are never new. `scan` becomes the previous scan.
  QStringList NewTexts(const QStringList &scan, const QString &lastRow);

  // A scan whose new texts the caller decided itself (the one-symbol mode):
  // `scan` becomes the previous scan, `added` the texts it added.
  void Remember(const QStringList &scan, const QStringList &added);

  // The list was cleared: what is read next is new again.
  void Forget();

private:
  QStringList FPrevious;  // what the previous scan read
  QStringList FLastAdded; // what the latest scan that added rows added
};

} // namespace ruvqr::app

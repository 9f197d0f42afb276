/*
 * Compares each text with the state left by earlier scans, then updates that state for the next
 * one.
 */
#include "NewTextFilter.h"

namespace ruvqr::app {

QStringList TNewTextFilter::NewTexts(const QStringList &scan, const QString &lastRow) {
  QStringList added;
  for (const QString &text : scan) {
    const bool repeat = text.isEmpty() || text == lastRow || FPrevious.contains(text) ||
                        FLastAdded.contains(text) || added.contains(text);
    if (!repeat)
      added.append(text);
  }
  // Comes after the loop, which needs FPrevious as the scan before left it.
  Remember(scan, added);
  return added;
}

void TNewTextFilter::Remember(const QStringList &scan, const QStringList &added) {
  FPrevious = scan;
  if (!added.isEmpty())
    FLastAdded = added;
}

void TNewTextFilter::Forget() {
  FPrevious.clear();
  FLastAdded.clear();
}

} // namespace ruvqr::app

#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ruvqr::app {

bool InstallQtJapanese(QCoreApplication &app) {
  // Dates and sizes in the file dialog follow the same language.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto translator = std::make_unique<QTranslator>(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // The application owns the translator (its parent).
  return QCoreApplication::installTranslator(translator.release());
}

} // namespace ruvqr::app

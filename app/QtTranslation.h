#pragma once
// Qt's own texts (the file dialog, message box buttons, context menus) in
// Japanese, like the rest of the window: Qt's Japanese translation from
// Debian's qt6-translations-l10n, loaded whatever the system's language.

class QCoreApplication;

namespace ruvqr::app {

// Installs the translation on `app` (which owns it). False when the
// translation file is not installed; Qt's texts then stay English.
bool InstallQtJapanese(QCoreApplication &app);

} // namespace ruvqr::app

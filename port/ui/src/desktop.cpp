#include "port/ui/desktop.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTranslator>

#include "port/main_thread.h"
#include "port/ui/fonts.h"

namespace port::ui {

void SetUpDesktop() {
  port::AssertMainThread();
  InstallChineseFonts();
  static QTranslator* stockTexts = nullptr;
  if (stockTexts || !qApp) return;
  stockTexts = new QTranslator(qApp);
  // The program speaks Chinese whatever the desktop's language, and so do Qt's own texts.
  if (stockTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(stockTexts);
}

bool DesktopHasTray() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace port::ui

// zv: the launcher.
#include <QApplication>

#include "launcher_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  launcher::CLauncherApp launcher(launcher::RealServices());
  launcher.InitInstance(QCoreApplication::arguments().mid(1));
  return 0;
}

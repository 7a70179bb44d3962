// zv: the launcher.
#include <QApplication>

#include "launcher_app.h"
#include "lookkit/message_box.h"
#include "port/ui/desktop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  port::ui::SetUpDesktop();
  lookkit::InstallSkinMessageBoxes();
  // Created after the QApplication, which its constructor needs for the program path, and
  // therefore destroyed before it.
  launcher::CLauncherApp launcher(launcher::RealServices());
  launcher.InitInstance(QCoreApplication::arguments().mid(1));
  return 0;
}

// zv: the launcher.
#include <QApplication>

#include "launcher_app.h"
#include "lookkit/message_box.h"
#include "port/ui/desktop.h"

int main(int argc, char** argv) {
  // Remote pages load Qt WebEngine later, which shares OpenGL contexts with the windows.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  port::ui::SetUpDesktop();
  lookkit::InstallSkinMessageBoxes();
  launcher::CLauncherApp launcher(launcher::RealServices());
  launcher.InitInstance(QCoreApplication::arguments().mid(1));
  return 0;
}

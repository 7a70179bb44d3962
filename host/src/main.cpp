// spanhost: the platform host, started on demand by its clients with "-Embedding".
#include <QCoreApplication>

#include "platform_module.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (!spanhost::HasModuleSwitch(arguments)) return 1;
  spanhost::CIMPlatformModule module;
  return int(module.Run(arguments));
}

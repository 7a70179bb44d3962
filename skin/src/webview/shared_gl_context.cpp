#include "shared_gl_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QT_BEGIN_NAMESPACE
// Qt Gui exports it for this use (Qt WebEngine sets its own context the same way); only a
// private header declares it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace lookkit {
namespace {

QOpenGLContext* madeContext = nullptr;

void ReleaseMadeContext() {
  if (QOpenGLContext::globalShareContext() == madeContext) qt_gl_set_global_share_context(nullptr);
  delete madeContext;
  madeContext = nullptr;
}

}  // namespace

void EnsureSharedOpenGLContext() {
  if (QOpenGLContext::globalShareContext()) return;
  madeContext = new QOpenGLContext;
  madeContext->setFormat(QSurfaceFormat::defaultFormat());
  // The engine needs a share context set even where none can be made: it ends the process
  // when it finds none.
  (void)madeContext->create();
  qt_gl_set_global_share_context(madeContext);
  qAddPostRoutine(ReleaseMadeContext);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace lookkit

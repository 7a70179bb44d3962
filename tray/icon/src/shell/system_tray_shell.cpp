// The desktop's shell icon over QSystemTrayIcon. Its activations become the Windows mouse
// messages of a tray icon: a click is a left button down and up, a double click 515, the
// context request a right button down and up.
#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>

#include "shell/tray_mouse_messages.h"
#include "shell/tray_shell.h"

namespace notibar {

namespace {

// A null frame is an empty slot: a transparent picture, so the icon keeps its place.
QIcon VisibleFrame(const QIcon& frame) {
  if (!frame.isNull()) return frame;
  QPixmap empty(16, 16);
  empty.fill(Qt::transparent);
  return QIcon(empty);
}

class SystemTrayShell final : public TrayShell {
 public:
  SystemTrayShell() {
    QObject::connect(m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
      if (!m_handler) return;
      switch (reason) {
        case QSystemTrayIcon::Trigger:
          m_handler(kLeftDown);
          m_handler(kLeftUp);
          break;
        case QSystemTrayIcon::DoubleClick:
          m_handler(kLeftDouble);
          break;
        case QSystemTrayIcon::Context:
          m_handler(kRightDown);
          m_handler(kRightUp);
          break;
        default:
          break;
      }
    });
  }
  ~SystemTrayShell() override { delete m_icon; }
  void SetMouseHandler(std::function<void(UINT)> handler) override { m_handler = std::move(handler); }
  void Show(const QIcon& frame) override {
    m_icon->setIcon(VisibleFrame(frame));
    m_icon->show();
  }
  void SetIcon(const QIcon& frame) override { m_icon->setIcon(VisibleFrame(frame)); }
  void SetToolTip(const QString& text) override { m_icon->setToolTip(text); }
  void Hide() override { m_icon->hide(); }
  bool IsShown() const override { return m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }
  QRect Geometry() const override { return m_icon->geometry(); }
  QPoint CursorPos() const override { return QCursor::pos(); }

 private:
  // A child of the application, where tools that look over the application's objects find it;
  // the application, when it ends first, deletes it.
  QPointer<QSystemTrayIcon> m_icon{new QSystemTrayIcon(QCoreApplication::instance())};
  std::function<void(UINT)> m_handler;
};

TrayShellFactory& Factory() {
  static TrayShellFactory made;
  return made;
}

}  // namespace

std::unique_ptr<TrayShell> MakeTrayShell() {
  if (Factory()) return Factory()();
  return std::make_unique<SystemTrayShell>();
}

void SetTrayShellFactory(TrayShellFactory made) { Factory() = std::move(made); }

}  // namespace notibar

// The probe: a Qt plug-in that end-to-end tests load into the real client (through Qt's
// generic plug-in switch QT_QPA_GENERIC_PLUGINS, with QT_PLUGIN_PATH naming its folder). It
// connects to the test's local socket named by ZV_PROBE_SOCKET and answers one JSON request
// a line: what the windows show, and keyboard and mouse input sent to them as Qt events.
// Nothing of it is part of the client; a client started without those switches never
// loads it.
#include <QCoreApplication>
#include <QGenericPlugin>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

#include "probe_drawn_texts.h"
#include "probe_key_colour.h"
#include "probe_requests.h"
#include "probe_windows.h"

namespace {

class Probe final : public QObject {
 public:
  explicit Probe(const QString& socketName) {
    zv_probe::startRecordingDrawnTexts();
    // Qt tells each window when a modal window starts or stops holding back its input.
    QCoreApplication::instance()->installEventFilter(this);
    // The application is still being made: connect once its event loop runs.
    QTimer::singleShot(0, this, [this, socketName] {
      QObject::connect(&m_socket, &QLocalSocket::readyRead, this, [this] { readRequests(); });
      m_socket.connectToServer(socketName);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
      zv_probe::noteBlocked(watched, event->type() == QEvent::WindowBlocked);
    zv_probe::noteShown(watched, event);
    return false;
  }

 private:
  void readRequests() {
    while (m_socket.canReadLine()) {
      const QJsonObject request = QJsonDocument::fromJson(m_socket.readLine()).object();
      // Input is answered first and delivered afterwards from the event loop, so an input
      // that opens a modal loop never holds the answer back.
      std::function<void()> input;
      const QJsonObject answer = zv_probe::Answer(request, input);
      m_socket.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
      m_socket.flush();
      if (input) QTimer::singleShot(0, this, input);
    }
  }

  QLocalSocket m_socket;
};

}  // namespace

class ProbePlugin final : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")

 public:
  QObject* create(const QString&, const QString&) override {
    const QString name = qEnvironmentVariable("ZV_PROBE_SOCKET");
    return name.isEmpty() ? nullptr : new Probe(name);
  }
};

#include "probe_plugin.moc"

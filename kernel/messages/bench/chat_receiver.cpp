// The receiving end of the chat latency benchmark: Kernel's message code signed in to the local
// platform service as one user, in a process of its own (a process holds one signed-in core).
//
//   zv_chat_receiver <balance port> <account> <password> <folder>
//
// Prints "ready" once signed in (the sign-in's cache of early pushes ended), then "received <clock> <text>" for every
// one-to-one message, as the session hands it on once the history holds it; <clock> is the monotonic clock in
// nanoseconds, which every process of the machine shares. Reads commands from standard input:
// "history <peer>" prints "history <count>", the records the history holds of that peer's
// conversation; the end of the input signs out and ends the program.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSocketNotifier>

#include "../tests/core/messages_core.h"
#include "interfaces/cs_receiver.h"
#include "kernel/messages/msg_util.h"

using namespace Qt::StringLiterals;

namespace {

void Say(const QString& line) {
  std::fputs((line + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

int Fail(const QString& reason) {
  std::fputs((u"zv_chat_receiver: "_s + reason + u'\n').toUtf8().constData(), stderr);
  return 1;
}

class Arrivals final : public ComObject<Arrivals, SingleThreadCount, IBuddyMsgExtension> {
 public:
  HRESULT OnBuddyMsg(DWORD, DWORD, IIMMsgPack* pack) override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    QString text;
    MsgUtil::MsgPackToText(text, pack);
    Say(u"received %1 %2"_s.arg(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()).arg(text));
    return S_OK;
  }

 private:
  ~Arrivals() = default;
};

UINT HistoryCount(IMsgStorage* storage, DWORD peer) {
  ComPtr<IMsgAspect> aspect;
  ComPtr<IMsgRecordList> records;
  ComPtr<IBaseArray> ids;
  UINT count = 0;
  if (storage && storage->OpenAspect(BStr(MsgAspect::kBuddy).get(), aspect.Put()) == S_OK &&
      aspect->OpenRecordList(LONG(peer), records.Put()) == S_OK && SUCCEEDED(records->GetRecordIds(ids.Put())))
    (void)ids->GetCount(&count);
  return count;
}

// The buddy session manager hears the server's one-to-one message pushes.
bool HearPushes(messages_test::MessagesCore& core) {
  const auto buddies = core.service<IBuddySessionMgr>();
  ComPtr<IIMComponent> component;
  ComPtr<IUnknown> sink;
  if (!buddies || FAILED(buddies->QueryInterface(component.Put())) ||
      FAILED(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, sink.Put())))
    return false;
  core.registerSink(uuidof<ICSReceiverSink>(), sink.get(), messages_test::PushConfig(u"9").get());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 5) return Fail(u"usage: zv_chat_receiver <balance port> <account> <password> <folder>"_s);
  bool portRead = false;
  const WORD port = arguments[1].toUShort(&portRead);
  if (!portRead) return Fail(u"no balance port in "_s + arguments[1]);
  const QString& folder = arguments[4];

  messages_test::PrepareSignIn(folder);
  auto core = std::make_unique<messages_test::MessagesCore>(port, folder);
  const auto arrivals = Arrivals::Make();
  core->registerSink(uuidof<IBuddyMsgExtension>(), static_cast<IBuddyMsgExtension*>(arrivals.get()));
  if (!core->ready() || !HearPushes(*core)) return Fail(u"the core did not start"_s);
  if (!core->signIn(arguments[2], QCryptographicHash::hash(arguments[3].toUtf8(), QCryptographicHash::Md5)))
    return Fail(u"the sign-in failed"_s);
  // A sign-in holds the pushes of its first seconds and hands them on one every 100 ms; the
  // benchmark times the messages of a running session, so that cache ends now.
  const auto pushes = core->service<ICSReceiver>();
  if (!pushes || FAILED(pushes->StopMsgCache())) return Fail(u"the sign-in's message cache did not end"_s);
  Say(u"ready"_s);

  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      commands.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, got);
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
      const QByteArray command = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      if (command.startsWith("history "))
        Say(u"history %1"_s.arg(HistoryCount(core->service<IMsgStorage>().get(), command.mid(8).toUInt())));
    }
  });
  const int result = QCoreApplication::exec();
  core.reset();
  return result;
}

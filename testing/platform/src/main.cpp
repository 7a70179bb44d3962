// zv_platform: the local platform service for tests and for trying the client. Serves the
// demo platform of a data file on 127.0.0.1 and prints where:
//
//   zv_platform --data FILE [--settings FILE] [--write-settings FILE] [--upgrade VERSION] [--move-quotes SECONDS]
//               [--fault-relay]
//
// --settings reads the servers (and the key text) from a client settings file;
// --write-settings writes one for the client, naming the service's relay server for peer
// connections and its stock servers too; --upgrade announces version VERSION at every sign-in, to be downloaded in
// the background from the service's https server (whose certificate authority the written settings name), and
// prints "upgrade <version list address>"; --move-quotes moves every demo stock's last price by a small random step
// every SECONDS seconds, for someone trying the client (tests leave it off and push the quotes they expect);
// --fault-relay has the balance server name a relay in front of the session server, which the "fault" commands
// break (testing/net/fault_relay.h). Prints
// "balance 127.0.0.1:<port>", "session 127.0.0.1:<port>", "relay 127.0.0.1:<port>", "stock 127.0.0.1:<market port>
// 127.0.0.1:<rebuild port>", "media 127.0.0.1:<port>" (the lessons' voice and video server), "gifts <address of the
// gift page>" and with the relay "fault-relay 127.0.0.1:<port>", then "ready", then a line per event (request, sign-in,
// refusal, message, handshake step, people search, buddy add and answer, own-stock list, lecture room request, media
// server login, gift sent, stock question asked and processed, "relay-room <room> <applicant> <opener>" for a relay
// room both peers joined, "silent <uin>" for a session ended because its client sent no keep-alive for 78 seconds).
// Reads commands from standard input, one a line:
//   "drop"                       closes every connection;
//   "hold", "release"            leave new connections waiting, then take them again;
//   "direct off", "direct on"    turn the listen addresses that peer connection set-ups carry to a port that takes
//                                nothing (the peers then connect through the relay server), and back; echoed;
//   "relayed <room>"             prints "relayed <room> <bytes>", the content the relay server passed on in that room;
//   "message <from> <to> <text>", "group <from> <group> <text>", "discussion <from> <discussion> <text>"
//                                send a text message as user <from> would;
//   "quote <stock index> <price>"  pushes a new last price (thousandths) of that stock from the Market server;
//   "fault reset <uin>", "fault blackhole <uin>"
//                                break the user's connections through the relay; echoed with the number broken;
//   "fault delay <ms>"           holds everything passing the relay that long; echoed;
//   "dissolve <discussion>"      ends the discussion: later list fetches leave it out; prints "dissolved <discussion>";
//   "leave <uin> <group>"        the user leaves the group of its own: its client hears it (0xFF08) and later list
//                                fetches leave it out; prints "left <uin> <group>";
//   "quit"                       ends the service.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include "contacts_area.h"
#include "direct_blocker.h"
#include "discussions_area.h"
#include "finder_area.h"
#include "gifts_area.h"
#include "groups_area.h"
#include "handshake_area.h"
#include "lecture_area.h"
#include "login_area.h"
#include "messages_area.h"
#include "miniblog_area.h"
#include "own_stock_area.h"
#include "platform_server.h"
#include "questions_area.h"
#include "quote_walk.h"
#include "relations_area.h"
#include "service_settings.h"
#include "shared/misc_util.h"
#include "stock_servers.h"
#include "testing/login/fake_message_service.h"
#include "testing/media/fake_media_server.h"
#include "testing/net/fake_relay_server.h"
#include "testing/net/fault_relay.h"
#include "upgrade_offer.h"

using namespace Qt::StringLiterals;
using namespace platform_service;

namespace {

constexpr BYTE kUpgradeInBackground = 4;

void say(const QString& line) {
  std::fputs((line + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

int fail(const QString& reason) {
  std::fputs((u"zv_platform: "_s + reason + u'\n').toUtf8().constData(), stderr);
  return 1;
}

// What the commands on standard input act on.
struct Commanded {
  PlatformServer& server;
  MessagesArea& messages;
  testing_stock::FakeStockServer& stockServers;
  DirectBlocker& firewall;
  testing_net::FakeRelayServer& relay;
  testing_net::FaultRelay* faults;  // null without --fault-relay
};

// "fault reset|blackhole <uin>", "fault delay <ms>".
void breakConnections(testing_net::FaultRelay& faults, const QByteArray& command) {
  const QList<QByteArray> words = command.split(' ');
  if (words.size() != 3) {
    say(u"unknown "_s + QString::fromUtf8(command));
    return;
  }
  const DWORD value = words[2].toUInt();
  if (words[1] == "reset")
    say(u"fault reset %1 %2"_s.arg(value).arg(faults.reset(value)));
  else if (words[1] == "blackhole")
    say(u"fault blackhole %1 %2"_s.arg(value).arg(faults.blackHole(value)));
  else if (words[1] == "delay") {
    faults.setDelay(std::chrono::milliseconds(value));
    say(u"fault delay %1"_s.arg(value));
  } else {
    say(u"unknown "_s + QString::fromUtf8(command));
  }
}

// The commands on standard input, one a line; `pending` keeps a line not yet ended.
void readCommands(const Commanded& served, QSocketNotifier& notifier, QByteArray& pending) {
  PlatformServer& server = served.server;
  char buffer[512];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got <= 0) {
    notifier.setEnabled(false);  // no more commands; the service runs on
    return;
  }
  pending.append(buffer, got);
  for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
    const QByteArray command = pending.left(end).trimmed();
    pending.remove(0, end + 1);
    if (command == "drop") {
      server.dropConnections();
    } else if (command == "hold" || command == "release") {
      server.setAccepting(command == "release");
    } else if (command == "direct off" || command == "direct on") {
      served.firewall.setBlocking(command == "direct off");
      say(QString::fromUtf8(command));
    } else if (command.startsWith("relayed ")) {
      const DWORD room = command.mid(8).toUInt();
      say(u"relayed %1 %2"_s.arg(room).arg(served.relay.relayedBytes(room)));
    } else if (command.startsWith("fault ")) {
      if (served.faults)
        breakConnections(*served.faults, command);
      else
        say(u"no fault relay"_s);
    } else if (command == "quit") {
      QCoreApplication::quit();
    } else if (command.startsWith("dissolve ")) {
      const DWORD discussion = command.mid(9).toUInt();
      say((server.dissolve(discussion) ? u"dissolved %1"_s : u"unknown discussion %1"_s).arg(discussion));
    } else if (command.startsWith("leave ")) {
      const QList<QByteArray> words = command.split(' ');
      const DWORD uin = words.value(1).toUInt();
      const DWORD group = words.value(2).toUInt();
      say((LeaveGroup(server, uin, group) ? u"left %1 %2"_s : u"no member %1 %2"_s).arg(uin).arg(group));
    } else if (command.startsWith("quote ")) {
      const QList<QByteArray> words = command.split(' ');
      if (words.size() != 3 || !PushQuote(served.stockServers, server.data(), words[1].toUInt(), words[2].toUInt()))
        say(u"unknown quote "_s + QString::fromUtf8(command));
    } else {
      // <kind> <from> <to> <text>
      const QList<QByteArray> words = command.split(' ');
      if (words.size() < 4) continue;
      const QString text = QString::fromUtf8(command.mid(words[0].size() + words[1].size() + words[2].size() + 3));
      const DWORD random = QRandomGenerator::global()->generate();
      const QByteArray message =
          testing_login::FakeMessageService::TextMessage(text, DWORD(QDateTime::currentSecsSinceEpoch()), random);
      const DWORD from = words[1].toUInt();
      const DWORD addressee = words[2].toUInt();
      if (words[0] == "message")
        served.messages.deliver(server, from, addressee, message);
      else if (words[0] == "group" || words[0] == "discussion")
        served.messages.deliverToMembers(
            server, words[0] == "group" ? MessagesArea::Conversation::Group : MessagesArea::Conversation::Discussion,
            addressee, from, MessagesArea::SinglePiece(message, WORD(random)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(u"Serves a demo platform on 127.0.0.1 for the client."_s);
  parser.addHelpOption();
  const QCommandLineOption data(u"data"_s, u"The demo platform's data file."_s, u"file"_s);
  const QCommandLineOption settings(u"settings"_s, u"Serve where this client settings file says."_s, u"file"_s);
  const QCommandLineOption write(u"write-settings"_s, u"Write a client settings file for the service."_s, u"file"_s);
  const QCommandLineOption upgrade(u"upgrade"_s, u"Announce this version at sign-in."_s, u"version"_s);
  const QCommandLineOption moveQuotes(u"move-quotes"_s, u"Move the demo stocks' quotes every few seconds."_s,
                                      u"seconds"_s);
  const QCommandLineOption faultRelay(u"fault-relay"_s, u"Serve sessions through a relay that tests break."_s);
  parser.addOptions({data, settings, write, upgrade, moveQuotes, faultRelay});
  parser.process(app);
  if (!parser.isSet(data)) return fail(u"--data is needed"_s);
  bool secondsRead = false;
  const double quoteSeconds = parser.value(moveQuotes).toDouble(&secondsRead);
  if (parser.isSet(moveQuotes) && (!secondsRead || quoteSeconds < 0.1))
    return fail(u"--move-quotes needs a number of seconds, at least 0.1"_s);

  QString error;
  std::optional<PlatformData> platform = LoadPlatformData(parser.value(data), &error);
  if (!platform) return fail(error);
  ServiceSettings where;
  if (parser.isSet(settings)) {
    const std::optional<ServiceSettings> read = ReadServiceSettings(parser.value(settings), &error);
    if (!read) return fail(error);
    where = *read;
  }

  const QByteArray keyText = where.keyText.isEmpty() ? MiscUtil::DefaultKeyText() : where.keyText;
  PlatformServer server(std::move(*platform), keyText);
  testing_media::FakeMediaServer media(keyText);
  if (!media.listen()) return fail(u"cannot listen on 127.0.0.1 for the media server"_s);
  media.setLoginObserver([](DWORD uin, DWORD room, DWORD subRoom, DWORD code, bool video) {
    const QString kind = video ? u"media-video"_s : u"media"_s;
    say(code ? u"%1-refused %2 %3 %4 %5"_s.arg(kind).arg(uin).arg(room).arg(subRoom).arg(code)
             : u"%1-login %2 %3 %4"_s.arg(kind).arg(uin).arg(room).arg(subRoom));
  });
  auto lectures = std::make_unique<LectureArea>(media);
  server.addArea(std::make_unique<LoginArea>());
  auto contacts = std::make_unique<ContactsArea>();
  server.addArea(std::make_unique<RelationsArea>(*contacts));
  server.addArea(std::move(contacts));
  auto messages = std::make_unique<MessagesArea>(*lectures);
  MessagesArea& messagesArea = *messages;
  server.addArea(std::move(messages));
  server.addArea(std::make_unique<GroupsArea>(*lectures));
  server.addArea(std::move(lectures));
  server.addArea(std::make_unique<DiscussionsArea>());
  server.addArea(std::make_unique<FinderArea>());
  DirectBlocker firewall;
  if (!firewall.open()) return fail(u"cannot bind a closed port on 127.0.0.1"_s);
  server.addArea(std::make_unique<HandshakeArea>(firewall));
  server.addArea(std::make_unique<OwnStockArea>());
  server.addArea(std::make_unique<QuestionsArea>());
  server.addArea(std::make_unique<MiniblogArea>());
  auto gifts = std::make_unique<GiftsArea>(server.data());
  if (!gifts->listen()) return fail(u"cannot listen on 127.0.0.1 for the gift pages"_s);
  const QString giftPage = gifts->pageAddress(1, 0);
  server.addArea(std::move(gifts));
  server.setReporter(say);
  if (!server.listen(where.balancePort, where.sessionPort))
    return fail(u"cannot listen on 127.0.0.1 (ports %1, %2)"_s.arg(where.balancePort).arg(where.sessionPort));
  where.balancePort = server.balancePort();
  where.sessionPort = server.sessionPort();
  std::unique_ptr<testing_net::FaultRelay> faults;
  if (parser.isSet(faultRelay)) {
    faults = std::make_unique<testing_net::FaultRelay>(server.sessionPort());
    if (!faults->listen()) return fail(u"cannot listen on 127.0.0.1 for the fault relay"_s);
    server.announceSessionPort(faults->port());
    where.sessionPort = faults->port();
  }
  testing_net::FakeRelayServer relay;
  if (!relay.listen()) return fail(u"cannot listen on 127.0.0.1 for the relay server"_s);
  where.relayPort = relay.port();
  relay.setRoomObserver([](DWORD room, DWORD applicant, DWORD opener) {
    say(u"relay-room %1 %2 %3"_s.arg(room).arg(applicant).arg(opener));
  });
  UpgradeOffer offer;
  if (parser.isSet(upgrade)) {
    if (!offer.publish(parser.value(upgrade), say)) return fail(u"cannot listen on 127.0.0.1 for the upgrade"_s);
    server.announceUpgrade(kUpgradeInBackground, offer.listUrl());
    where.upgradeAuthority = UpgradeOffer::AuthorityFile();
  }
  testing_stock::FakeStockServer stockServers;
  if (!StartStockServers(stockServers, server.data(), say))
    return fail(u"cannot listen on 127.0.0.1 for the stock servers"_s);
  where.stockMarketPort = stockServers.port(testing_stock::FakeStockServer::Market);
  where.stockRebuildPort = stockServers.port(testing_stock::FakeStockServer::Rebuild);
  QuoteWalk quoteWalk(server.data().stocks, QRandomGenerator::global()->generate(),
                      [&](DWORD index, DWORD price) { (void)PushQuote(stockServers, server.data(), index, price); });
  if (parser.isSet(moveQuotes)) quoteWalk.Start(std::chrono::milliseconds(qint64(quoteSeconds * 1000)));
  if (parser.isSet(write) && !WriteClientSettings(parser.value(write), where))
    return fail(u"cannot write %1"_s.arg(parser.value(write)));

  say(u"balance 127.0.0.1:%1"_s.arg(where.balancePort));
  say(u"session 127.0.0.1:%1"_s.arg(server.sessionPort()));
  if (faults) say(u"fault-relay 127.0.0.1:%1"_s.arg(faults->port()));
  say(u"relay 127.0.0.1:%1"_s.arg(where.relayPort));
  say(u"stock 127.0.0.1:%1 127.0.0.1:%2"_s.arg(where.stockMarketPort).arg(where.stockRebuildPort));
  say(u"media 127.0.0.1:%1"_s.arg(media.port()));
  if (parser.isSet(upgrade)) say(u"upgrade "_s + offer.listUrl());
  say(u"gifts "_s + giftPage);
  say(u"ready"_s);
  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    readCommands({server, messagesArea, stockServers, firewall, relay, faults.get()}, commands, pending);
  });
  return app.exec();
}

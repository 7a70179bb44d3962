// One launcher per user, and URLs handed from a second launcher to the running one.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include "instance_channel.h"
#include "launcher_app.h"
#include "marshald/wire.h"
#include "port/messages.h"
#include "port/top_level_windows.h"
#include "port/ui/message_box.h"
#include "port/ui/winuser.h"
#include "testing/event_loop.h"
#include "testing/recorded_message_boxes.h"
#include "url_handoff.h"

using namespace Qt::StringLiterals;

namespace launcher {
namespace {

TEST(UrlHandOff, GroupNumberIsReadAfterTheKeyInAnyCase) {
  struct Case {
    QString url;
    std::optional<LONG> group;
  } cases[] = {
      {u"zv://x?addtogroup=123;more"_s, 123}, {u"zv://x?AddToGroup=123"_s, 123},  {u"zv://x?addtogroup=abc"_s, 0},
      {u"zv://x?addtogroup= -42x"_s, -42},    {u"zv://x?join=5"_s, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupNumberOf(c.url), c.group) << c.url.toStdString();
  EXPECT_FALSE(HandOffUrl(u"addtogroup=5"_s));  // no "://": a normal start
}

struct MainWindowLog {
  std::vector<std::pair<WPARAM, LPARAM>> addToGroup;
  int restores = 0;
};
MainWindowLog g_log;

LRESULT mainWindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT find = RegisterWindowMessage(kFindMainWindowName);
  if (message == find) return find;
  if (message == UM_ADD_TO_GROUP) g_log.addToGroup.emplace_back(wParam, lParam);
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) ++g_log.restores;
  return 0;
}

class RunningInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved = qgetenv("ZV_RUNTIME_DIR");
    qputenv("ZV_RUNTIME_DIR", QFile::encodeName(dir.path() + u"/run"_s));
    g_log = {};
  }
  void TearDown() override {
    if (saved.isNull())
      qunsetenv("ZV_RUNTIME_DIR");
    else
      qputenv("ZV_RUNTIME_DIR", saved);
  }
  // Runs the launcher program to its end while this process keeps serving.
  int runLauncher(const QStringList& arguments) {
    QProcess zv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ZV_LAUNCHER_MESSAGE_LOG"_s, dir.path() + u"/messages.txt"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, dir.path() + u"/config"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    zv.setProcessEnvironment(env);
    zv.start(QStringLiteral(ZV_LAUNCHER_PATH), arguments);
    EXPECT_TRUE(testing_support::runUntil([&] { return zv.state() == QProcess::NotRunning; }, 20000));
    if (zv.state() != QProcess::NotRunning) {
      zv.kill();
      zv.waitForFinished();
    }
    return zv.exitCode();
  }
  QString messages() const {
    QFile f(dir.path() + u"/messages.txt"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir dir;
  QByteArray saved;
};

TEST_F(RunningInstance, SecondInstanceIsRefused) {
  InstanceChannel first;
  ASSERT_TRUE(first.Acquire());
  InstanceChannel sameProcess;
  EXPECT_FALSE(sameProcess.Acquire());
  runLauncher({});
  EXPECT_EQ(messages(), QString::fromUtf16(kAlreadyRunning) + u'\n');
}

// Where the desktop has no tray (as offscreen), "open it from the tray" leads nowhere: a second
// start has the running client bring its main window back, and says nothing.
TEST_F(RunningInstance, WithoutATrayASecondStartBringsTheMainWindowBack) {
  InstanceChannel running;
  ASSERT_TRUE(running.Acquire());
  const HWND main = CreateMessageWindow(u"main", mainWindowProc);
  port::PublishTopLevelWindow(main);
  runLauncher({});
  EXPECT_EQ(g_log.restores, 1);
  EXPECT_TRUE(messages().isEmpty());
  port::WithdrawTopLevelWindow(main);
  DestroyWindow(main);
}

TEST_F(RunningInstance, UrlReachesTheRunningMainWindow) {
  InstanceChannel running;
  ASSERT_TRUE(running.Acquire());
  const HWND other = CreateMessageWindow(u"other", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  const HWND main = CreateMessageWindow(u"main", mainWindowProc);
  port::PublishTopLevelWindow(other);
  port::PublishTopLevelWindow(main);

  runLauncher({u"zv://join?AddToGroup=123;rest"_s});
  ASSERT_EQ(g_log.addToGroup.size(), 1u);
  EXPECT_EQ(g_log.addToGroup[0], (std::pair<WPARAM, LPARAM>{1, 123}));
  // A URL without the key sends nothing, and no start-up message appears.
  runLauncher({u"zv://join"_s});
  EXPECT_EQ(g_log.addToGroup.size(), 1u);
  EXPECT_TRUE(messages().isEmpty());

  port::WithdrawTopLevelWindow(main);
  port::WithdrawTopLevelWindow(other);
  DestroyWindow(main);
  DestroyWindow(other);
}

// A caller of another version, or of one from before the frames named their format, is answered
// in this program's format with the unknown-format status instead of being misread.
TEST_F(RunningInstance, ACallInAnotherFormatIsAnsweredWithThisProgramsFormat) {
  namespace wire = marshald::wire;
  InstanceChannel running;
  ASSERT_TRUE(running.Acquire());
  const struct {
    const char* what;
    QByteArray frame;
  } cases[] = {
      {"no format", wire::Writer(wire::Kind::Call).U32(1).U8(quint8(marshald::InstanceOp::Windows)).Frame()},
      {"a later format", wire::Writer(wire::Kind::Call)
                             .U8(marshald::kInstanceFormat + 1)
                             .U32(1)
                             .U8(quint8(marshald::InstanceOp::Windows))
                             .Frame()},
  };
  for (const auto& c : cases) {
    QLocalSocket caller;
    caller.connectToServer(marshald::InstanceSocketPath());
    ASSERT_TRUE(caller.waitForConnected(5000)) << c.what;
    caller.write(c.frame);
    QByteArray received;
    std::optional<QList<QByteArray>> frames;
    ASSERT_TRUE(testing_support::runUntil(
        [&] {
          received += caller.readAll();
          frames = wire::TakeFrames(received);
          return frames && !frames->isEmpty();
        },
        20000))
        << c.what;
    wire::Reader reply(frames->first());
    EXPECT_EQ(reply.U8(), quint8(wire::Kind::Reply)) << c.what;
    EXPECT_EQ(reply.U8(), marshald::kInstanceFormat) << c.what;
    EXPECT_EQ(reply.U32(), 0u) << c.what;
    EXPECT_EQ(reply.U8(), marshald::kInstanceUnknownFormat) << c.what;
  }
}

// The running client answers a group hand-off with a box (the user is a member already), and the
// second launcher gives up and drops its socket while the box is open: the answer goes nowhere
// and the dropped socket is freed only after the box.
TEST_F(RunningInstance, ALauncherThatGaveUpWhileTheBoxWasOpenGetsNoAnswer) {
  InstanceChannel running;
  ASSERT_TRUE(running.Acquire());
  static bool boxReturned;
  boxReturned = false;
  const HWND main = CreateMessageWindow(u"main", [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message != UM_ADD_TO_GROUP) return 0;
    (void)::MessageBox(nullptr, u"你已经是群成员了，无需添加!"_s, u"提示"_s, MB_OK);
    boxReturned = true;
    return 0;
  });
  port::PublishTopLevelWindow(main);

  QLocalSocket launcher;
  launcher.connectToServer(marshald::InstanceSocketPath());
  ASSERT_TRUE(launcher.waitForConnected(5000));
  testing_support::RecordedMessageBoxes boxes;
  boxes.whileOpen = [&] {
    launcher.abort();
    const auto runningSideClosed = [&running] {
      const QList<QLocalSocket*> sockets = running.findChildren<QLocalSocket*>();
      return std::all_of(sockets.begin(), sockets.end(),
                         [](const QLocalSocket* s) { return s->state() == QLocalSocket::UnconnectedState; });
    };
    EXPECT_TRUE(testing_support::runUntil(runningSideClosed));
  };
  namespace wire = marshald::wire;
  wire::Writer call(wire::Kind::Call);
  call.U8(marshald::kInstanceFormat)
      .U32(1)
      .U8(quint8(marshald::InstanceOp::Send))
      .U32(quint32(reinterpret_cast<std::uintptr_t>(main)));
  call.U32(UM_ADD_TO_GROUP).Text(QString()).U32(1).I32(50001);
  launcher.write(call.Frame());
  ASSERT_TRUE(launcher.flush());
  EXPECT_TRUE(testing_support::runUntil([] { return boxReturned; }));
  EXPECT_EQ(boxes.texts, QStringList{u"你已经是群成员了，无需添加!"_s});
  // The dropped socket goes once the answer is through.
  EXPECT_TRUE(testing_support::runUntil([&running] { return running.findChildren<QLocalSocket*>().isEmpty(); }));

  port::WithdrawTopLevelWindow(main);
  DestroyWindow(main);
}

}  // namespace
}  // namespace launcher

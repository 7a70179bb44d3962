// The launcher's start-up steps with stand-in services: each failing service gives its
// step's code and message, and the sequence stops there.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "interfaces/auto_upgrade.h"
#include "interfaces/info_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/sundrix.h"
#include "launcher_app.h"
#include "message_box.h"
#include "port/ui/message_box.h"
#include "port/ui/winuser.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_tray.h"

using namespace Qt::StringLiterals;

namespace launcher {
namespace {

class FakeStockStorage final : public ComObject<FakeStockStorage, SingleThreadCount, IStkInfoStorage> {
 public:
  explicit FakeStockStorage(HRESULT init) : m_init(init) {}
  HRESULT Init() override { return m_init; }
  HRESULT GetAspect(BSTR, BSTR, IIMInfoAspect**) override { return E_NOTIMPL; }

 private:
  HRESULT m_init;
  ~FakeStockStorage() = default;
};

class FakeCoreCenter final : public ComObject<FakeCoreCenter, SingleThreadCount, DispatchStub<IIMCoreCenter>> {
 public:
  HRESULT Init(LPCWSTR) override { return S_OK; }
  HRESULT GetCore(IIMPlatformCore**) override { return E_NOTIMPL; }
  HRESULT GetPlatformConfig(IBaseData**) override { return E_NOTIMPL; }
  HRESULT Exit() override {
    ++exits;
    return S_OK;
  }
  int exits = 0;

 private:
  ~FakeCoreCenter() = default;
};

// The upgrade starter: an installation is pending when `pending` says so.
class FakeUpgrade final : public ComObject<FakeUpgrade, SingleThreadCount, IAutoUpGrade> {
 public:
  HRESULT StartPendingInstall() override {
    ++pendingStarts;
    return pending ? S_OK : E_FAIL;
  }
  HRESULT SetPromptSink(IUpgradePromptSink* s) override {
    sink = s;
    return S_OK;
  }
  HRESULT GetBuildNumber(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetVersionText(BSTR*) override { return E_NOTIMPL; }
  bool pending = false;
  int pendingStarts = 0;
  ComPtr<IUpgradePromptSink> sink;

 private:
  ~FakeUpgrade() = default;
};

// Services that all succeed; each test breaks one.
using testing_stubs::FakeHomedeck;

struct Harness {
  Harness() {
    s.logBegin = [] {};
    s.log = [this](const QString& tag, const QString& text) { log.append(tag + u": "_s + text); };
    s.logFlush = [] {};
    s.logEnd = [] {};
    s.loadVersionFile = [] { return BOOL(1); };
    s.installCrashHandler = [](const QString&) { return true; };
    s.reinstallCrashFilters = [] {};
    s.createCoreCenter = [this](ComPtr<IIMCoreCenter>& c) {
      c = center;
      return S_OK;
    };
    s.loadConfigFile = [this](const QString& path) {
      configPath = path;
      return BOOL(1);
    };
    s.createFileView = [this](const QString& folder, const QString& alias, int, int) {
      views[alias] = folder;
      return BOOL(1);
    };
    s.loadCoreConfigs = [] { return BOOL(1); };
    s.pureFile = [](const QString& p) { return p; };
    s.initModuleConfig = [this](const QString&, const QString& path, BOOL) {
      configs.append(path);
      return BOOL(1);
    };
    s.initNetwork = [] { return BOOL(1); };
    s.installSoundDevice = [] {};
    s.getService = [this](REFIID iid, void** out) -> HRESULT {
      *out = nullptr;
      if (missing.contains(iid.ToString())) return E_NOTFOUND;
      if (iid == uuidof<IStkInfoStorage>()) return stock->QueryInterface(iid, out);
      if (iid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(iid, out);
      if (iid == uuidof<ITrayMgr>()) return tray->QueryInterface(iid, out);
      if (iid == uuidof<IAutoUpGrade>()) return upgrade->QueryInterface(iid, out);
      // The start-up only checks that this is there; any object will do.
      if (iid == uuidof<IExitFlow>()) return center->QueryInterface(uuidof<IUnknown>(), out);
      return center->QueryInterface(iid, out);  // never an object that does not serve `iid`
    };
    s.registerExtension = [](REFGUID, IUnknown*) {};
    s.addIdleHandler = [this](ITimerSink* sink, UINT id) {
      idleHandlers.push_back({ComPtr<ITimerSink>(sink), id});
      return BOOL(1);
    };
    s.setOnceTimer = [this](UINT ms, ITimerSink* sink, UINT id) {
      onceTimers.push_back({ms, ComPtr<ITimerSink>(sink), id});
      return BOOL(1);
    };
    s.runIdleHandlers = [] {};
    s.trimWorkingSet = [this] { ++trims; };
    s.loadResourceLibrary = [] { return true; };
    s.exitCom = [] {};
    s.exitModule = [] {};
    s.serverTime = [] { return LONG(0); };
    s.userSettingsFile = [] { return u"/home/u/.config/zv/netcfg.tdc"_s; };
    s.documentsFolder = [] { return QString(); };
    s.appDataFolder = [] { return QString(); };
    SetMessageBoxHandler([this](const QString& text, BoxKind kind) {
      boxes.append(text);
      return kind == BoxKind::YesNoTopmost && answerYes;
    });
  }
  ~Harness() { SetMessageBoxHandler(nullptr); }

  DWORD run() {
    CLauncherApp app(s);
    app.SetProgramFolder(u"/opt/zv/bin"_s);
    app.SetProgramName(u"zv"_s);
    return app.Run();
  }

  StartupServices s;
  ComPtr<FakeCoreCenter> center = FakeCoreCenter::Make();
  ComPtr<FakeStockStorage> stock = FakeStockStorage::Make(S_OK);
  ComPtr<FakeHomedeck> homedeck = FakeHomedeck::Make();
  ComPtr<testing_stubs::FakeTray> tray = testing_stubs::FakeTray::Make();
  ComPtr<FakeUpgrade> upgrade = FakeUpgrade::Make();
  bool answerYes = false;
  struct OnceTimer {
    UINT ms;
    ComPtr<ITimerSink> sink;
    UINT id;
  };
  std::vector<OnceTimer> onceTimers;
  struct IdleHandler {
    ComPtr<ITimerSink> sink;
    UINT id;
  };
  std::vector<IdleHandler> idleHandlers;
  int trims = 0;
  QSet<QString> missing;
  QStringList log, boxes, configs;
  QString configPath;
  QHash<QString, QString> views;
};

TEST(LauncherStartup, EachFailingStepShowsItsCode) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> breakIt;
    DWORD code;
  } cases[] = {
      {"version record", [](Harness& h) { h.s.loadVersionFile = [] { return BOOL(0); }; }, 0x20},
      {"core centre",
       [](Harness& h) { h.s.createCoreCenter = [](ComPtr<IIMCoreCenter>&) { return CO_E_DLLNOTFOUND; }; }, 0x40},
      {"platform file", [](Harness& h) { h.s.loadConfigFile = [](const QString&) { return BOOL(0); }; }, 0x50},
      {"OSRoot view",
       [](Harness& h) { h.s.createFileView = [](const QString&, const QString&, int, int) { return BOOL(0); }; }, 0x60},
      {"core-config", [](Harness& h) { h.s.loadCoreConfigs = [] { return BOOL(0); }; }, 0x70},
      {"content.tdc",
       [](Harness& h) { h.s.initModuleConfig = [](const QString&, const QString&, BOOL) { return BOOL(0); }; }, 0x90},
      {"network", [](Harness& h) { h.s.initNetwork = [] { return BOOL(0); }; }, 0xA0},
      {"stock storage missing", [](Harness& h) { h.missing.insert(uuidof<IStkInfoStorage>().ToString()); }, 0xA1},
      {"stock storage init", [](Harness& h) { h.stock = FakeStockStorage::Make(E_FAIL); }, 0xA1},
      {"Assetpack", [](Harness& h) { h.s.loadResourceLibrary = [] { return false; }; }, 0xB1},
      {"upgrade service", [](Harness& h) { h.missing.insert(u"{F583A4EF-FD92-4B40-BDB6-E657CF20A947}"_s); }, 0xC0},
      {"main-window manager", [](Harness& h) { h.missing.insert(u"{EBDB486C-075E-461F-857F-B641EFDB8F6C}"_s); }, 0xD0},
      {"main-window start-up",
       [](Harness& h) { h.homedeck->answers[u"Startup"_s] = homedeck::kStartupNoAccountService; }, 0xD0},
  };
  for (const Case& c : cases) {
    Harness h;
    c.breakIt(h);
    EXPECT_EQ(h.run(), c.code) << c.what;
    ASSERT_EQ(h.boxes.size(), 1) << c.what;
    EXPECT_EQ(h.boxes[0], StepFailureText(c.code)) << c.what;
    // The core centre's exit runs on 0xC0 only.
    EXPECT_EQ(h.center->exits, c.code == 0xC0 ? 1 : 0) << c.what;
  }
}

// An installation that waits for this start is handed to the upgrade program, and the client
// ends before its windows open, without a failure box; nothing pending lets it go on.
TEST(LauncherStartup, APendingInstallationEndsTheStartUp) {
  for (const bool pending : {true, false}) {
    Harness h;
    h.upgrade->pending = pending;
    h.homedeck->answers[u"Startup"_s] = homedeck::kStartupNoAccountService;  // stop after the upgrade check
    EXPECT_EQ(h.run(), pending ? 0xC0u : 0xD0u) << pending;
    EXPECT_EQ(h.upgrade->pendingStarts, 1) << pending;
    EXPECT_TRUE(h.upgrade->sink) << "the prompt sink is handed over first";
    EXPECT_EQ(std::any_of(h.homedeck->calls.begin(), h.homedeck->calls.end(),
                          [](const auto& call) { return call.name == u"Startup"; }),
              !pending)
        << pending;
    EXPECT_EQ(h.log.contains(u"RKLog: 拉起待安装的安装程序，主程序自动退出！ \r\n"_s), pending)
        << h.log.join(u'|').toStdString();
    EXPECT_EQ(h.boxes, pending ? QStringList() : QStringList{StepFailureText(0xD0)});
    EXPECT_EQ(h.center->exits, pending ? 1 : 0);
  }
}

// The prompt sink asks the user in a topmost yes/no box and answers 1 for yes, 0 for no.
TEST(LauncherStartup, ThePromptSinkAnswersTheUsersChoice) {
  for (const bool yes : {true, false}) {
    Harness h;
    h.answerYes = yes;
    h.homedeck->answers[u"Startup"_s] = homedeck::kStartupNoAccountService;
    (void)h.run();
    ASSERT_TRUE(h.upgrade->sink);
    h.boxes.clear();
    LONG answer = -1;
    EXPECT_EQ(h.upgrade->sink->OnPrompt(nullptr, &answer), 0);
    EXPECT_EQ(answer, yes ? 1 : 0);
    EXPECT_EQ(h.boxes, QStringList{u"您必须升级才能使用，是否立即升级！"_s});
  }
}

// Half a second after start-up the tray is asked to show the status icon.
TEST(LauncherStartup, TheTrayRefreshesItsStatusIconAfterStartUp) {
  Harness h;
  int refreshesBefore = -1;
  // Once the message loop runs: the timer falls due, then the program ends.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        ASSERT_EQ(h.onceTimers.size(), 1u);
        EXPECT_EQ(h.onceTimers[0].ms, 500u);
        refreshesBefore = h.tray->refreshes;
        h.onceTimers[0].sink->OnTimer(h.onceTimers[0].id);
        QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
  EXPECT_EQ(h.run(), 0u);
  EXPECT_EQ(refreshesBefore, 0);
  EXPECT_EQ(h.tray->refreshes, 1);
}

// The first idle time after the sign-in window showed hands what the start-up freed back to the
// system.
TEST(LauncherStartup, TheFirstIdleTimeTrimsTheWorkingSet) {
  Harness h;
  int trimsBefore = -1;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        trimsBefore = h.trims;
        // Every idle handler but the last, which starts the load thread and its host.
        ASSERT_GE(h.idleHandlers.size(), 2u);
        for (std::size_t i = 0; i + 1 < h.idleHandlers.size(); ++i)
          h.idleHandlers[i].sink->OnTimer(h.idleHandlers[i].id);
        QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
  EXPECT_EQ(h.run(), 0u);
  EXPECT_EQ(trimsBefore, 0);
  EXPECT_EQ(h.trims, 1);
}

TEST(LauncherStartup, UserSettingsAreReadAfterTheInstallations) {
  Harness h;
  h.homedeck->answers[u"Startup"_s] = homedeck::kStartupNoAccountService;  // stop once the settings are read
  EXPECT_EQ(h.run(), 0xD0u);
  EXPECT_EQ(h.configs, (QStringList{u"platformmisc:content.tdc"_s, u"platformmisc:netcfg.tdc"_s,
                                    u"/home/u/.config/zv/netcfg.tdc"_s}));
}

TEST(LauncherStartup, MessagesAndPathsFollowTheInstallRoot) {
  EXPECT_EQ(StepFailureText(0xA1), u"初始化失败，错误码: 0x000000A1 ."_s);
  EXPECT_EQ(CLauncherApp::InstallRoot(u"/opt/zv/bin/"_s), u"/opt/zv/"_s);
  EXPECT_EQ(CLauncherApp::PlatformFilePath(u"/opt/zv/bin"_s, u"zv"_s), u"/opt/zv/Data/zv.xml"_s);
  EXPECT_EQ(CLauncherApp::PlatformFilePath(u"/opt/zv/bin"_s, QString()), u"/opt/zv/Data/ZV.xml"_s);

  Harness h;
  h.s.initModuleConfig = [&h](const QString&, const QString& path, BOOL) {
    h.configs.append(path);
    return BOOL(0);
  };
  EXPECT_EQ(h.run(), 0x90u);
  EXPECT_EQ(h.configPath, u"/opt/zv/Data/zv.xml"_s);
  // A failing "content.tdc" never loads "netcfg.tdc".
  EXPECT_EQ(h.configs, QStringList{u"platformmisc:content.tdc"_s});
  // Without a documents folder the data root is the install root.
  EXPECT_EQ(h.views.value(u"GlobalDataRoot:"_s), u"/opt/zv/"_s);
  EXPECT_EQ(h.views.value(u"platformmisc:"_s), u"/opt/zv/Data"_s);
  // Crashpost is not beside the program: start-up goes on and says so.
  EXPECT_TRUE(h.log.contains(u"crash: there is no Crashpost"_s));
  EXPECT_TRUE(h.log.contains(u"crash: init Crashpost failed!"_s));
}

// The launcher's boxes (a failed step, "already running", a question) are the program's
// message boxes, so they share the skinned Chinese box with the kind's icon.
TEST(LauncherBoxes, GoThroughTheProgramsMessageBoxService) {
  struct Recorder : port::ui::MessageBoxService {
    int Show(HWND, const QString& text, const QString& caption, UINT type) override {
      shown.append(caption + u'|' + text);
      types.push_back(type);
      return IDYES;
    }
    QStringList shown;
    std::vector<UINT> types;
  } boxes;
  const QByteArray savedLog = qgetenv("ZV_LAUNCHER_MESSAGE_LOG");
  qunsetenv("ZV_LAUNCHER_MESSAGE_LOG");
  port::ui::MessageBoxService* previous = port::ui::SetMessageBoxService(&boxes);
  EXPECT_FALSE(ShowMessageBox(u"Zorvik程序正在运行中，请从托盘区打开主界面。"_s));
  EXPECT_TRUE(ShowMessageBox(u"是否继续？"_s, BoxKind::YesNoTopmost));
  port::ui::SetMessageBoxService(previous);
  if (!savedLog.isNull()) qputenv("ZV_LAUNCHER_MESSAGE_LOG", savedLog);
  EXPECT_EQ(boxes.shown, (QStringList{u"提示|Zorvik程序正在运行中，请从托盘区打开主界面。"_s, u"提示|是否继续？"_s}));
  ASSERT_EQ(boxes.types.size(), 2u);
  EXPECT_EQ(boxes.types[0] & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(boxes.types[1] & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_YESNO | MB_ICONQUESTION));
}

}  // namespace
}  // namespace launcher

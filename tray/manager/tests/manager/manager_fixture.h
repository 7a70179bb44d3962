// The tray manager in front of a recording tray icon and Kernel's fakes.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "common/reconnect.h"
#include "manager/notibar_mgr.h"
#include "port/messages.h"
#include "testing/core/test_core.h"
#include "testing/manual_clock.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/stubs/fake_chains.h"
#include "testing/stubs/fake_contact_status.h"
#include "testing/stubs/fake_im_center.h"

namespace notibar_testing {

// The icon object as the manager drives it: its sets (by frame count), what it was asked to show.
class RecordingTrayIcon final : public ComObject<RecordingTrayIcon, SingleThreadCount, DispatchStub<ITrayIcon>> {
 public:
  std::map<DWORD, int> sets;  // id -> frame count
  // Raised before use, so the first set gets id 1 and 0 stays free for the manager's "nothing
  // pending".
  DWORD lastId = 0;
  std::vector<DWORD> shown;  // ShowIconSet and ShowIconSetStill, in order
  std::vector<BOOL> tooltipShows;
  QString tooltip;
  int defaultIcons = 0;
  bool removed = false;
  // While this is null, GetRecverWnd fails: a right click then records no menu and a click on an
  // empty list sends no command. Tests of either have to set it.
  HWND recver = nullptr;

  // The sink is not kept, so tests call the manager's event methods themselves.
  HRESULT Create(ITrayIconSink*) override { return S_OK; }
  HRESULT SetDefaultIcon(const QIcon&) override {
    ++defaultIcons;
    return S_OK;
  }
  HRESULT SetTooltip(BSTR text) override {
    tooltip = ToQString(text);
    return S_OK;
  }
  HRESULT ShowTooltip(BOOL show) override {
    tooltipShows.push_back(show);
    return S_OK;
  }
  HRESULT AddIconSet(const QIcon*, WORD count, DWORD, DWORD* id) override {
    *id = ++lastId;
    sets[*id] = count;
    return S_OK;
  }
  HRESULT ShowIconSet(DWORD id) override { return record(id); }
  HRESULT ShowIconSetStill(DWORD id) override { return record(id); }
  HRESULT RemoveIconSet(DWORD id) override {
    // Showing a removed set afterwards makes record() answer E_FAIL, though the id is still
    // logged.
    sets.erase(id);
    return S_OK;
  }
  // Fails without writing, so the manager passes its zero-initialised position on to ShowTipAt.
  HRESULT GetIconPos(POINT*) override { return E_FAIL; }
  HRESULT RemoveIcon() override {
    removed = true;
    return S_OK;
  }
  HRESULT GetRecverWnd(HWND* window) override {
    *window = recver;
    return recver ? S_OK : E_FAIL;
  }
  // Leaves the direction at the manager's initial 0, which is why a recorded tip reads "show 0".
  HRESULT GetPopupDirection(int, int, int*) override { return E_FAIL; }
  HRESULT RecreateIcon() override { return S_OK; }
  HRESULT SuspendMsgBox(BOOL) override { return S_OK; }
  HRESULT UpdateMsgItem(BSTR, BSTR, BSTR, DWORD, DWORD, BOOL) override { return S_OK; }
  HRESULT HideTooltip(BOOL) override { return S_OK; }

 private:
  // Logs the id before looking it up, so `shown` also holds ids without a set, such as the 0
  // passed when nothing is pending.
  HRESULT record(DWORD id) {
    shown.push_back(id);
    return sets.count(id) ? S_OK : E_FAIL;
  }
  ~RecordingTrayIcon() = default;
};

// The reconnection's tip as the manager drives it: calls recorded, answers set by the test.
class RecordingReconnect final : public ComObject<RecordingReconnect, SingleThreadCount, DispatchStub<IReconnectMgr>> {
 public:
  std::vector<QString> calls;
  // 0 tells the manager that the tip is up, so it hides the tooltip; any other value makes it show
  // the tooltip instead.
  HRESULT showAnswer = 0;
  HRESULT GetTipRect(RECT* rect) override {
    *rect = RECT{0, 0, 214, 91};
    return S_OK;
  }
  HRESULT ShowTipAt(int, int, int direction) override {
    calls.push_back(QStringLiteral("show %1").arg(direction));
    return showAnswer;
  }
  HRESULT HideTipLater() override {
    // The 0 returned below counts as handled, so the manager does not pass the leave message on.
    calls.push_back(QStringLiteral("hide"));
    return 0;
  }
  HRESULT StopReconnect() override { return S_OK; }
  HRESULT ReconnectNow(DWORD) override { return S_OK; }
  HRESULT CancelReconnect(DWORD) override { return S_OK; }

 private:
  ~RecordingReconnect() = default;
};

// Answers the auto-show question from a field. It starts off, so added buddy messages stay pending
// unless a test turns it on.
class AutoShowSetting final : public ComObject<AutoShowSetting, SingleThreadCount, testing_stubs::TalkpaneSettingStub> {
 public:
  BOOL autoShow = 0;
  HRESULT GetAutoShow(BOOL* on) override {
    *on = autoShow;
    return S_OK;
  }

 private:
  ~AutoShowSetting() = default;
};

// Wires a manager to the recording objects and starts it. Tests change the public fields between
// calls, and the manager sees the new values at once because the environment's functions read them
// through `this`. For the same reason a fixture must stay where it was constructed.
struct ManagerFixture {
  ManagerFixture() {
    centre->account = QStringLiteral("8001");
    notibar::TrayMgrEnvironment env;
    env.lookUp = [this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IContactStatusMgr>()) return statuses->QueryInterface(riid, out);
      if (riid == uuidof<IIMCenter>()) return centre->QueryInterface(riid, out);
      if (riid == uuidof<IIMMsgChainMgr>()) return chains->QueryInterface(riid, out);
      if (riid == uuidof<ITalkpaneSetting>()) return setting->QueryInterface(riid, out);
      if (riid == uuidof<IReconnectMgr>()) return reconnect->QueryInterface(riid, out);
      // Services not listed here count as absent, so the route centre, for example, is not found
      // and OnRouteData goes straight to opening.
      return E_NOINTERFACE;
    };
    env.makeIcon = [this] { return ComPtr<ITrayIcon>(icon.get()); };
    env.selfUin = [this] { return selfUin; };
    env.exitState = [this] { return exitState; };
    env.now = [this] { return now; };
    env.loadIcon = [this](const QString& file) {
      // Keeps the part after the last slash: "Notibar/online.ico" is recorded as "online.ico".
      iconFiles.push_back(file.section(u'/', -1));
      return QIcon();
    };
    env.messageFrames = [](const QString& mainType, const QString&) {
      // Mirrors the frame counts of MessageFrames, six or none for "mobile", without touching
      // picture files.
      return std::vector<QIcon>(mainType == u"mobile" ? 0 : 6);
    };
    // Records mode and status instead of opening a menu, which would wait for the user.
    env.trackMenu = [this](UINT mode, WORD status, HWND) { menus.push_back({mode, status}); };
    manager->SetEnvironment(std::move(env));
    // Has to follow SetEnvironment, or the icon would come from the platform. It also leaves
    // "offline.ico" as the first entry in iconFiles.
    manager->OnStart();
  }
  ~ManagerFixture() { manager->OnStop(); }

  HRESULT add(const QString& mainType, const QString& subType, const QString& key) {
    return manager->AddPendingMsg(BStr(mainType).get(), BStr(subType).get(), BStr(key).get());
  }

  testing_support::ScopedManualClock clock;
  // Declared ahead of the manager, whose constructor already registers an extension.
  testing_core::TestCore core{{}};
  ComPtr<RecordingTrayIcon> icon = RecordingTrayIcon::Make();
  ComPtr<testing_stubs::FakeContactStatus> statuses = testing_stubs::FakeContactStatus::Make();
  ComPtr<testing_stubs::FakeImCenter> centre = testing_stubs::FakeImCenter::Make();
  ComPtr<testing_stubs::FakeChains> chains = testing_stubs::FakeChains::Make();
  ComPtr<AutoShowSetting> setting = AutoShowSetting::Make();
  ComPtr<RecordingReconnect> reconnect = RecordingReconnect::Make();
  // 0 means no own number yet: RefreshStatusIcon then skips the status query, so tests of the
  // status icon set this first.
  DWORD selfUin = 0;
  DWORD exitState = 0;
  // Time stands still until a test changes it. Two messages added at 1000 tie, and the later one
  // stays in front.
  INT64 now = 1000;
  std::vector<QString> iconFiles;
  std::vector<std::pair<UINT, WORD>> menus;
  // Declared last so that it is made after everything it uses and its reference is released first,
  // while the fields read by the environment's functions still exist.
  ComPtr<notibar::CDORNotibarMgr> manager = notibar::CDORNotibarMgr::Make();
};

}  // namespace notibar_testing

/*
 * Connects one tray icon with the pending list, the own status and the login state. Events reach
 * the manager through m_sink, while m_env supplies the services, the clock, the pictures and the
 * menu. SetEnvironment has to come before OnStart, because OnStart creates m_icon from it. An item
 * in m_pending carries the id of the icon set made for it, and ShowFirstOrStatus hands the front
 * item's id back to the icon. Opening a message takes it from its chain but leaves the item listed
 * until a removal or clear call drops it.
 */
#include "manager/notibar_mgr.h"

#include "common/platform_core.h"
#include "common/reconnect.h"
#include "common/time_util.h"
#include "common/timer.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/im_center.h"
#include "interfaces/msg_chain.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "manager/notibar_mgr_sink.h"
#include "port/messages.h"
#include "recver/tray_recver_wnd.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

// The time between a click and its opening, in which a double click can still set m_doubleClick
// and take over.
constexpr UINT kOpenDelayMs = 10;

QString Text(BSTR value) { return ToQString(value, true); }

}  // namespace

TrayMgrEnvironment TrayMgrEnvironment::Platform() {
  TrayMgrEnvironment environment;
  // Without a core, or when the object cannot be made, this yields a null icon, which the
  // manager's methods test for.
  environment.makeIcon = [] {
    ComPtr<IIMPlatformCore> core;
    ComPtr<ITrayIcon> icon;
    if (PlatformCore::GetCore(core.Put()) && core) (void)core->CreateObject(icon.Put());
    return icon;
  };
  environment.selfUin = [] { return ContactUtil::GetSelfUin(LookUpService); };
  environment.exitState = [] { return AppUtil::QueryExitState(); };
  environment.now = [] { return TimeUtil::GetServerTime(); };
  environment.loadIcon = [](const QString& file) { return QIcon(file); };
  // lookUp is copied here, so replacing environment.lookUp later does not reach this function. The
  // contact service is held by a temporary that lives until MessageFrames returns, so the raw
  // pointer stays valid for the call.
  environment.messageFrames = [lookUp = environment.lookUp](const QString& mainType, const QString& key) {
    return MessageFrames(lookUp, mainType, key, FindService<IContactInfoCore>(lookUp).get());
  };
  environment.trackMenu = TrackTrayMenu;
  return environment;
}

// The sink gets a plain pointer back to the manager and holds no reference, which avoids a cycle
// with m_sink. The chain events are registered here rather than in OnStart, and the result is kept
// so that the destructor undoes just a registration that succeeded.
CDORNotibarMgr::CDORNotibarMgr() : m_sink(CNotibarMgrSink::Make(this)) {
  m_chainSinkRegistered =
      CsCmd::RegisterExtension(uuidof<IIMMsgChainSink>(), nullptr, static_cast<IIMMsgChainSink*>(m_sink.get()));
}

// Registrations and the timer go first and Detach comes last. Others may still hold the sink after
// the manager is gone; with its owner cleared, a late event returns 0 instead of reaching a
// destroyed manager. The casts name the same interfaces as at registration, because each base of
// the sink has its own address.
CDORNotibarMgr::~CDORNotibarMgr() {
  if (m_chainSinkRegistered)
    (void)CsCmd::UnregisterExtension(uuidof<IIMMsgChainSink>(), static_cast<IIMMsgChainSink*>(m_sink.get()));
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(), static_cast<IContactIMStatusEvt*>(m_sink.get()));
  Timer::KillTimer(m_sink.get(), 0);
  ClearPictureCache();
  m_sink->Detach();
}

HRESULT CDORNotibarMgr::QueryInterface(REFIID riid, void** object) {
  // IIMObject is reached through IIMComponent, so the cast has to go by way of that base. A null
  // `object` is left to the base class.
  if (object && riid == uuidof<IIMObject>()) {
    *object = static_cast<IIMObject*>(static_cast<IIMComponent*>(this));
    AddRef();
    return S_OK;
  }
  return ComObject::QueryInterface(riid, object);
}

HRESULT CDORNotibarMgr::OnStart() {
  // m_icon may stay null. The start still succeeds, and each later use of the icon checks for it.
  m_icon = m_env.makeIcon ? m_env.makeIcon() : nullptr;
  if (m_icon) {
    m_icon->Create(m_sink.get());
    // Offline is shown first, since the own status arrives later through OnLoginSucc or a status
    // event.
    m_icon->SetDefaultIcon(m_env.loadIcon(StatusIconFile(kIconOffline)));
    m_icon->SetTooltip(BStr(u"Zorvik"_s).get());
  }
  (void)CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr,
                                 static_cast<IContactIMStatusEvt*>(m_sink.get()));
  return S_OK;
}

HRESULT CDORNotibarMgr::OnStop() { return RemoveTrayIcon(); }

HRESULT CDORNotibarMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  // Of the extension points asked for, login events and routed data are answered with the sink.
  // Any other point gets S_OK with a null provider, so callers have to look at the pointer and not
  // at the result alone.
  if (pointId == uuidof<IIMLoginEventSink>())
    *provider = static_cast<IIMLoginEventSink*>(m_sink.get());
  else if (pointId == uuidof<IIMDataRouteReceiver>())
    *provider = static_cast<IIMDataRouteReceiver*>(m_sink.get());
  // The caller receives a reference of its own and has to release it.
  if (*provider) (*provider)->AddRef();
  return S_OK;
}

HRESULT CDORNotibarMgr::SetMsgOrder(int mode) {
  if (mode == m_orderMode) return S_OK;
  m_orderMode = mode;
  if (!m_pending.empty() && m_icon) {
    m_pending.Sort();
    m_icon->ShowIconSet(m_pending.front().iconSet);
  }
  return S_OK;
}

HRESULT CDORNotibarMgr::RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) {
  if (const DWORD uin = m_env.selfUin()) {
    // 255 lies outside the accepted values, so it marks a status that could not be read. For
    // example, 2 selects the busy icon and the signed-in menu, while 4 or 255 leaves both as they
    // were; Refresh runs in either case.
    WORD status = 255;
    if (const auto statuses = FindService<IContactStatusMgr>(m_env.lookUp)) statuses->GetStatus(uin, &status);
    if (status <= 3 || status == 5) {
      m_statusIcon = StatusIconOf(status);
      m_menuMode = kMenuAfterLogin;
    }
  }
  Refresh();
  return S_OK;
}

// Puts m_statusIcon and the account on the icon. Both wait for the account: if the centre is
// absent or GetAccount fails, neither the picture nor the tooltip changes.
void CDORNotibarMgr::Refresh() {
  const auto centre = FindService<IIMCenter>(m_env.lookUp);
  BStr account;
  if (!centre || FAILED(centre->GetAccount(account.Put())) || !m_icon) return;
  m_icon->SetDefaultIcon(m_env.loadIcon(StatusIconFile(m_statusIcon)));
  m_icon->SetTooltip(account.get());
}

HRESULT CDORNotibarMgr::RemoveTrayIcon() { return m_icon ? m_icon->RemoveIcon() : S_OK; }

HRESULT CDORNotibarMgr::RecreateTrayIcon() { return m_icon ? m_icon->RecreateIcon() : S_OK; }

HRESULT CDORNotibarMgr::AddPendingMsg(BSTR mainType, BSTR subType, BSTR key) {
  if (!m_icon) return E_NOINTERFACE;
  const QString main = Text(mainType), sub = Text(subType), id = Text(key);
  // A sender already listed keeps its icon set and gets a new time, so that no second set is made
  // for it. The pointer leads into the list's vector and must not be used after the Sort below.
  if (PendingItem* listed = m_pending.Find(main, sub, id)) {
    listed->time = m_env.now();
    m_icon->ShowIconSet(listed->iconSet);
  } else {
    // An empty result, as for "mobile", still goes to AddIconSet with a count of 0, and the
    // message is listed like any other.
    const std::vector<QIcon> frames = m_env.messageFrames(main, id);
    DWORD set = 0;
    m_icon->AddIconSet(frames.data(), WORD(frames.size()), kMessageFrameMs, &set);
    m_pending.PushFront({main, sub, id, set, m_env.now()});
    m_icon->ShowIconSet(set);
  }
  m_pending.Sort();
  // For buddy messages the user's setting may ask for opening at once. A missing service or a
  // failed read counts as off.
  if (main == u"buddy") {
    BOOL autoShow = 0;
    if (const auto setting = FindService<ITalkpaneSetting>(m_env.lookUp);
        setting && SUCCEEDED(setting->GetAutoShow(&autoShow)) && autoShow)
      OpenPendingMsg(0);
  }
  return S_OK;
}

HRESULT CDORNotibarMgr::RemovePendingMsg(BSTR mainType, BSTR subType, BSTR key) {
  if (!m_icon) return E_NOINTERFACE;
  const PendingItem* listed = m_pending.Find(Text(mainType), Text(subType), Text(key));
  if (!listed) return E_FAIL;
  // The id is copied out because Erase destroys the item that `listed` points to.
  const DWORD set = listed->iconSet;
  m_pending.Erase(listed);
  m_icon->RemoveIconSet(set);
  ShowFirstOrStatus();
  return S_OK;
}

// Set 0 is passed when nothing is pending; otherwise the front item's set is shown, so the list
// must be sorted before this call.
void CDORNotibarMgr::ShowFirstOrStatus() {
  if (!m_icon) return;
  m_icon->ShowIconSet(m_pending.empty() ? 0 : m_pending.front().iconSet);
}

// Opens the front item by taking the first message from its chain. With nothing pending, a click
// brings up the main window through the receiver window, whereas a call with 0, as from
// OnRouteData, does nothing.
HRESULT CDORNotibarMgr::OpenPendingMsg(BOOL fromClick) {
  if (m_pending.empty()) {
    HWND window = nullptr;
    if (fromClick && m_icon && SUCCEEDED(m_icon->GetRecverWnd(&window)))
      SendMessage(window, WM_COMMAND, kCmdShowMain, 0);
    return S_OK;
  }
  // This refers into m_pending, so it is read before TakeFirst; a removal reported through
  // OnMsgRemoved would leave it dangling.
  const PendingItem& first = m_pending.front();
  const auto chains = FindService<IIMMsgChainMgr>(m_env.lookUp);
  ComPtr<IMsgChain> chain;
  if (chains &&
      SUCCEEDED(chains->FindChain(BStr(first.mainType).get(), BStr(first.subType).get(), BStr(first.key).get(),
                                  chain.Put())) &&
      chain)
    chain->TakeFirst();
  return S_OK;
}

HRESULT CDORNotibarMgr::ClearPendingMsgs() {
  m_pending.clear();
  if (m_icon) {
    m_icon->SuspendMsgBox(1);
    m_icon->ShowIconSetStill(0);
  }
  return S_OK;
}

HRESULT CDORNotibarMgr::OnTrayNotify(UINT, UINT message) {
  if (message == WM_DESTROY) return RemoveTrayIcon();
  // The tip gets the first look at mouse moves and leaves. Button messages are refused there and
  // go on to OnClickOrMenu.
  if (!ReconnectTipTakes(message)) OnClickOrMenu(message);
  return S_OK;
}

// While a reconnection waits, its tip stands in for the tooltip when the mouse rests on the icon.
bool CDORNotibarMgr::ReconnectTipTakes(UINT message) {
  // Before sign-in the normal tooltip is left alone, and so are messages other than move and
  // leave.
  if (!m_loggedIn || !m_icon || (message != kMouseMove && message != kMouseLeave)) return false;
  const auto reconnect = FindService<IReconnectMgr>(m_env.lookUp);
  if (!reconnect) return false;
  if (message == kMouseLeave) return reconnect->HideTipLater() == 0;
  // The three values start at zero because the results of the calls that fill them are not
  // checked. A tip rectangle of 0, 0, 214, 91 asks for the popup direction of a box 214 wide and
  // 91 high.
  RECT tip{};
  POINT icon{};
  int direction = 0;
  reconnect->GetTipRect(&tip);
  m_icon->GetIconPos(&icon);
  m_icon->GetPopupDirection(tip.right - tip.left, tip.bottom - tip.top, &direction);
  // An answer of 0 means the tip is up, so the tooltip is turned off to keep the two from
  // overlapping. Any other answer turns the tooltip back on.
  if (reconnect->ShowTipAt(icon.x, icon.y, direction) == 0) {
    m_icon->ShowTooltip(0);
    return true;
  }
  m_icon->ShowTooltip(1);
  return false;
}

void CDORNotibarMgr::OnClickOrMenu(UINT message) {
  switch (message) {
    case kLeftDown:
    case kLeftUp:
      m_doubleClick = false;
      // The opening is put off to OnTimer, so that a double click arriving meanwhile can open the
      // message itself.
      Timer::SetTimer(kOpenDelayMs, m_sink.get(), kOpenTimer);
      break;
    case kLeftDouble:
      m_doubleClick = true;
      OpenPendingMsg(1);
      break;
    case kRightUp: {
      HWND window = nullptr;
      // The menu needs the receiver window as the owner that gets the chosen command; without one
      // no menu is shown.
      if (!m_icon || FAILED(m_icon->GetRecverWnd(&window))) return;
      WORD status = 255;
      ContactUtil::GetContactStatus(m_env.lookUp, m_env.selfUin(), status);
      if (m_env.trackMenu) m_env.trackMenu(m_menuMode, status, window);
      break;
    }
    default:
      break;
  }
}

HRESULT CDORNotibarMgr::OnTimer(UINT id) {
  if (id != kOpenTimer) return 0;
  // Stopped before opening, so that this setting of the timer does not fire again.
  Timer::KillTimer(m_sink.get(), kOpenTimer);
  // A double click has already called OpenPendingMsg, and a second call would take another
  // message.
  if (!m_doubleClick) OpenPendingMsg(1);
  return 0;
}

HRESULT CDORNotibarMgr::OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) {
  // Status changes during exit are ignored, as are those of other contacts.
  if (m_env.exitState() != 0) return S_OK;
  if (event != kStatusEventChanged || uin != m_env.selfUin()) return S_OK;
  m_menuMode = kMenuAfterLogin;
  if (!record) return E_INVALIDARG;
  // Unlike RefreshStatusIcon, this takes any value: 3 gives the away icon and an unlisted one such
  // as 4 gives offline.
  m_statusIcon = StatusIconOf(BaseData::ReadWord(record, u"@wStatus"));
  Refresh();
  return S_OK;
}

// Updates the icon's message box alone; the pending list is filled by AddPendingMsg.
HRESULT CDORNotibarMgr::OnMsgAdded(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) {
  if (!m_icon) return S_OK;
  m_icon->UpdateMsgItem(mainType, subType, key, number, count, 1);
  m_icon->SuspendMsgBox(0);
  return S_OK;
}

HRESULT CDORNotibarMgr::OnMsgRemoved(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) {
  if (m_icon) m_icon->UpdateMsgItem(mainType, subType, key, number, count, 0);
  // The item stays while its chain still holds messages: counts of 2 and 1 keep it, 0 removes it.
  // The result is ignored because the item may not be listed.
  if (count == 0) RemovePendingMsg(mainType, subType, key);
  return S_OK;
}

HRESULT CDORNotibarMgr::OnLoginEnd() {
  if (!m_icon) return S_OK;
  if (m_pending.empty()) m_icon->ShowTooltip(1);
  ShowFirstOrStatus();
  return S_OK;
}

HRESULT CDORNotibarMgr::OnLoginSucc() {
  // From here on ReconnectTipTakes may show the reconnection's tip.
  m_loggedIn = true;
  return RefreshStatusIcon(0, nullptr, 0, 0);
}

HRESULT CDORNotibarMgr::OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra) {
  // The route is cancelled before the message is opened, and a missing route centre does not stop
  // the opening.
  if (const auto centre = FindService<IIMDataRouteCenter>(m_env.lookUp)) centre->Cancel(route, data, extra);
  OpenPendingMsg(0);
  return S_OK;
}

}  // namespace notibar

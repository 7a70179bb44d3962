/*
 * Runs a one-to-one conversation from opening to removal, leaving the differences between kinds to
 * virtual methods. Initialize stores the key first, since the later steps look up status, title
 * and records by it, then creates the window, the toolbar and the side bar. Contact events
 * afterwards refresh the title or remove the session once the contact's record is gone. Window and
 * toolbar can be absent at many points, so the methods check for them before use.
 */
#include "kinds/contact_chat_session.h"

#include <utility>

#include <QDir>

#include "interfaces/contact_info.h"
#include "interfaces/contact_remark.h"
#include "interfaces/file_transfer.h"
#include "interfaces/homedeck.h"
#include "interfaces/long_nick.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kinds/pack_filter.h"
#include "lookkit/menu_xp.h"
#include "port/bstr.h"
#include "port/ui/dialog_service.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr RECT kContactToolBarRect{7, 42, 160, 81};
constexpr int kOfflinePictureTipLifetime = 5000;

// Contact information events that concern a session.
bool IsInfoEvent(LONG event) { return event == 1 || event == 3 || event == 4; }

}  // namespace

// Each sink is bound to its method before it is registered, so no event can reach a slot without a
// target. OnContactStatus is virtual, so the derived class's version runs.
CContactChatSession::CContactChatSession(ServiceSource services)
    : CChatSessionKind(std::move(services)), m_infoEvents(this), m_statusEvents(this) {
  m_infoEvents.Bind(&CContactChatSession::OnContactInfo);
  m_infoEvents.RegisterAt(uuidof<IContactIMInfoEvt>());
  m_statusEvents.Bind(&CContactChatSession::OnContactStatus);
  m_statusEvents.RegisterAt(uuidof<IContactIMStatusEvt>());
}

CContactChatSession::~CContactChatSession() = default;

HRESULT CContactChatSession::Initialize(DWORD key, int type, IBaseData* context) {
  // A session object serves one kind; a type that does not match is refused before any state is
  // set.
  if (type != Kind()) return E_INVALIDARG;
  SetKey(key, type);
  KeepContext(context);
  // Asks for the basic information of this one contact. The session opens just the same when the
  // service or the array is not available.
  if (const auto info = FindService<IContactInfoCore>(Services())) {
    ComPtr<IBaseArray> uins;
    if (BaseData::CreateArray(uins.Put())) {
      (void)uins->AddDword(key);
      DWORD cookie = 0;
      (void)info->RequestBasicInfo(uins.get(), nullptr, &cookie);
    }
  }
  (void)OnOpen();
  (void)OnCreateTools();
  ShowWindowRestored();
  return S_OK;
}

// The window comes first because the tip is shown in it. The remaining steps run even if creating
// it failed, and the result of the creation is what the caller gets.
HRESULT CContactChatSession::OnOpen() {
  const HRESULT created = CreateWindow();
  WORD status = 255;
  QString tip;
  // A status that cannot be read leaves the tip empty, so nothing is claimed about the contact.
  if (ContactUtil::GetContactStatus(Services(), Key(), status)) tip = StatusTip(status);
  if (ChatWindow() && !tip.isEmpty()) ShowTip(tip, OpeningTipLifetime());
  AppendOpeningText();
  SetTitle();
  RedrawNow();
  return created;
}

// Needs the window made by OnOpen; without it there is no toolbar and ToolBar() stays null.
HRESULT CContactChatSession::OnCreateTools() {
  CChatDlg* window = ChatWindow();
  if (!window) return E_FAIL;
  m_toolBar = std::make_unique<CBuddyToolBar>();
  (void)m_toolBar->Create(window, int(Kind()), kContactToolBarRect);
  m_toolBar->Invalidate();
  ShowSideBarAsSet();
  return S_OK;
}

void CContactChatSession::ShowSideBarAsSet() {
  const auto settings = FindService<ITalkpaneSetting>(Services());
  CChatDlg* window = ChatWindow();
  if (!settings || !window) return;
  // Starts as TRUE, so a setting that cannot be read shows the side bar.
  BOOL show = TRUE;
  (void)settings->GetShowSidebar(&show);
  if (show) {
    OpenSideBarPage(kSidePageProfile);
  } else {
    window->HideSidePanel();
  }
}

// Statuses 0 and 5 share the offline text, 2 and 3 the away text. Status 1, like the rest, gives
// an empty string, which callers must test before showing a tip.
QString CContactChatSession::StatusTip(WORD status) {
  switch (status) {
    case 0:
    case 5:
      return Text(u"BuddyOffLineTip");
    case 2:
    case 3:
      return Text(u"BuddyAwayTip");
    default:
      return {};
  }
}

void CContactChatSession::SetTitle() {
  CChatDlg* window = ChatWindow();
  if (!window) return;
  // Stays empty when the service or the record is missing; the title is then set with the name
  // alone.
  QString longNick;
  if (const auto nicks = FindService<ILongNickName>(Services())) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(nicks->GetLongNickInfo(Key(), record.Put())) && record)
      (void)BaseData::GetStr(record.get(), u"strLongNickname", longNick);
  }
  window->SetTitle(TitleName(), longNick);
}

// Event 4 also refreshes the title. All three events then check that the contact still has a
// record, and a session whose contact has none asks the manager to remove it.
HRESULT CContactChatSession::OnContactInfo(LONG event, DWORD uin) {
  if (uin != Key() || !IsInfoEvent(event)) return S_OK;
  if (event == 4) SetTitle();
  const auto info = FindService<IContactInfoCore>(Services());
  if (!info) return E_FAIL;
  ComPtr<IBaseData> record;
  (void)info->GetContactInfo(Key(), 1, record.Put());
  if (record) return S_OK;
  const auto sessions = FindService<IChatSessionMgr>(Services());
  if (!sessions) return E_FAIL;
  // The manager may drop its reference during the removal; this one keeps the object alive until
  // the method has returned.
  const ComPtr<IChatSession> keepAlive(this);
  return sessions->RemoveSession(Key(), Kind());
}

BOOL CContactChatSession::FilterMsgPack(IIMMsgPack* pack) {
  // It is the contact's status that counts here, not the own one.
  const PackFilterResult result = FilterPackForContact(pack, ContactUtil::IsContactOnline(Services(), Key()));
  if (result.rewroteForOffline) ShowTip(Text(u"OffLineSendPic"), kOfflinePictureTipLifetime);
  return result.send;
}

void CContactChatSession::RequestWindowClose() {
  if (ChatWindow()) ChatWindow()->RequestClose();
}

// Mouse value 3 opens the contact's information, 1 shows the hand cursor; other values are
// accepted and do nothing.
HRESULT CContactChatSession::OnHeaderMouse(BYTE mouse) {
  if (mouse == 3) {
    if (const auto homedeck = FindService<IHomedeckMgr>(Services()))
      (void)homedeck->ShowContactInfo(Key(), Kind() == kChatSessionBuddy ? 1 : 0);
  } else if (mouse == 1) {
    ShowHandCursor();
  }
  return S_OK;
}

// A drop-down press goes to the menu alone. Otherwise the shared buttons are tried first and the
// kind's own last; a button that neither knows still gives S_OK.
HRESULT CContactChatSession::OnToolButton(UINT button, bool dropDown) {
  HRESULT result = S_OK;
  if (dropDown) {
    result = ShowSendFileMenu(button);
  } else if (button == kCmdSendFiles) {
    // The expiry check may close the window, so this path leaves without touching the toolbar.
    if (SessionExpired()) return E_FAIL;
    SendFiles();
  } else if (button == kCmdReport) {
    (void)Report(ReportKind());
  } else if (const HRESULT own = OnOwnToolButton(button); own != E_NOINTERFACE) {
    result = own;
  }
  // The window is looked up again because a menu, a dialog or the action itself may have closed
  // it.
  if (m_toolBar && ChatWindow()) m_toolBar->Invalidate();
  return result;
}

HRESULT CContactChatSession::ShowSendFileMenu(UINT button) {
  if (button != kCmdSendFiles && button != kCmdMoreA && button != kCmdMoreB) return E_NOINTERFACE;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  if (button == kCmdSendFiles) {
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdSendFileMenu, Text(u"SendFileMenu")));
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdOpenSendFileFolder, Text(u"OpenSendFileFolder")));
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kCmdSendFileSettings, Text(u"SendFileSet")));
  }
  (void)TrackToolMenu(menu, button, 0);
  return S_OK;
}

void CContactChatSession::SendFiles() {
  // The file dialog may change the working directory, so it is saved here and put back at the end
  // whether or not files were sent.
  const QString directory = QDir::currentPath();
  const auto files = port::ui::OpenFiles(WindowHandle(), u"所有文件(*.*)|*.*||"_s, true);
  // If the window went away while the dialog was open, nothing is sent.
  if (!files.OwnerGone()) {
    if (const auto transfers = FindService<IFileTransferFrameMgr>(Services()))
      for (const QString& file : *files) (void)transfers->SendFile(Key(), BStr(file).get());
  }
  QDir::setCurrent(directory);
}

// Only queueing reports its own result. The display actions return S_OK even without a window or
// view, as do unknown actions.
HRESULT CContactChatSession::DoAction(int action, IBaseData* param) {
  CChatDlg* window = ChatWindow();
  switch (action) {
    case kChatActionQueueReceived:
      return QueueReceivedItem(param);
    case kChatActionNotice:
      if (window) ShowTip(param);
      return S_OK;
    case kChatActionShowPack:
      if (CChatRichEdit* view = MessageView()) (void)RichEditAppendMsgPack(*view, param);
      return S_OK;
    case kChatActionShowSent:
      if (window) window->AppendSentMessage(PackOf(param).get(), OwnName());
      return S_OK;
    case kChatActionFontDialog:
      if (window) window->OpenFontDialog();
      return S_OK;
    default:
      return S_OK;
  }
}

}  // namespace talkpane

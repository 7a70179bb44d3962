/*
 * Connects file-transfer requests with the chat windows in which they are shown. Sinks receive
 * requests, completions, session events and message-chain clicks and forward them to the manager
 * through callbacks. A request goes straight to the file page of an open chat window; otherwise it
 * waits in m_pending, and texts for requests that ended or were flagged unseen wait in m_notices.
 * ShowPendingItems later empties both for a contact, replaying waiting requests through
 * OnFileRequest. m_announced holds the contacts for which such a replay is allowed.
 */
#include "frame/file_transfer_frame_mgr.h"

#include <utility>

#include "common/time_util.h"
#include "display/file_display.h"
#include "display/file_item_state.h"
#include "display/send_file_text.h"
#include "display/transfer_pictures.h"
#include "display/transfer_record.h"
#include "frame/frame_sinks.h"
#include "interfaces/data_route.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_pack.h"
#include "interfaces/recent_contacts.h"
#include "items/file_item_event_sink.h"
#include "items/file_item_owner.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/msg_util.h"
#include "kernel/web/msg_behavior.h"
#include "panel/send_file_dlg.h"
#include "port/answer_as.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "sidebar/chat_side_bar.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "sundrix/app_util.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;
using BaseData::Wide;

namespace talkpane {

namespace {

// This pair marks the manager's messages everywhere: in routed data, in both registration filters,
// in behaviour queries and in chain look-ups. The uses must agree, or routed requests no longer
// find their way back here.
constexpr char16_t kMainType[] = u"buddy";
constexpr char16_t kSubType[] = u"fileTransfer";
constexpr BYTE kRecentContact = 1;

// The chat session kind of a contact: buddy or temporary.
LONG SessionKind(const ServiceSource& services, DWORD uin) { return ContactUtil::IsBuddy(services, uin) ? 0 : 2; }

// The key is the Uin in decimal, the form that OnMsgChainOpen turns back into a number. The result
// is empty when no data object can be made, which Route accepts by sending nothing.
ComPtr<IBaseData> KeyData(DWORD uin) {
  ComPtr<IBaseData> data;
  if (BaseData::CreateData(data.Put())) (void)data->SetStr(u"key", Wide(QString::number(uin)));
  return data;
}

// Routes the data as "buddy"/"fileTransfer" with the four behaviour fields as given.
void Route(const ServiceSource& services, IBaseData* data, bool showTip, bool playSound, bool addTray, bool dispose) {
  const auto centre = FindService<IIMDataRouteCenter>(services);
  ComPtr<IBaseData> behaviours;
  if (!centre || !data || !BaseData::CreateData(behaviours.Put())) return;
  (void)data->SetStr(u"maintype", kMainType);
  (void)data->SetStr(u"subtype", kSubType);
  (void)behaviours->SetBool(u"bMsgBehavior_ShowTip", showTip);
  (void)behaviours->SetBool(u"bMsgBehavior_PlaySound", playSound);
  (void)behaviours->SetBool(u"bMsgBehavior_AddTray", addTray);
  (void)behaviours->SetBool(u"bMsgBehavior_Dispose", dispose);
  (void)centre->Route(kMainType, data, behaviours.get(), nullptr);
}

// The same with each behaviour written as the negation of its wanted flag.
void RouteFileNotice(const ServiceSource& services, IBaseData* data, bool showTip, bool playSound, bool addTray,
                     bool dispose) {
  // For example, a wanted sound with the other three flags false is written as PlaySound false and
  // ShowTip, AddTray and Dispose true.
  Route(services, data, !showTip, !playSound, !addTray, !dispose);
}

// Missing data or a missing field counts as not flagged. Replayed requests depend on this, because
// their data carries only the sound field.
bool Flagged(IBaseData* info) {
  BYTE flag = 0;
  return info && SUCCEEDED(info->GetByte(u"cSecurityFlag", &flag)) && flag == 1;
}

}  // namespace

// The sinks are reference-counted objects of their own, so other code can hold them without
// holding the manager. Their callbacks capture `this`, which ties them to the manager's lifetime;
// the destructor has to cut each of them.
CFileTransferFrameMgr::CFileTransferFrameMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_requestSink(FileRequestSink::Make()),
      m_behaviorSink(BehaviorQuerySink::Make()),
      m_behaviorHelper(std::make_unique<CMsgBehaviorHelper>()),
      m_sessionSink(ChatSessionSink::Make()),
      m_eventSink(FileItemEventSink::Make()),
      m_chainSink(ChainOpenSink::Make()),
      m_panelOwner(FileItemOwnerSink::Make()) {
  m_requestSink->onRequest = [this](DWORD uin, DWORD cookie, const QString& name, DWORD size, DWORD received,
                                    IBaseData* info) { return OnFileRequest(uin, cookie, name, size, received, info); };
  m_behaviorSink->onQuery = [this](const QString& main, const QString& sub, const QString& behavior, BOOL* value) {
    return QueryMsgBehavior(main, sub, behavior, value);
  };
  m_sessionSink->onEvent = [this](DWORD uin, int event) { return OnSessionEvent(uin, event); };
  m_sessionSink->onQueryClose = [this](DWORD uin, BOOL* allow) { return QueryClose(uin, allow); };
  m_eventSink->onComplete = [this](DWORD uin, DWORD cookie, int result, IBaseData* data) {
    return OnComplete(uin, cookie, result, data);
  };
  m_chainSink->onOpen = [this](const QString& main, const QString& sub, const QString& key) {
    return OnMsgChainOpen(main, sub, key);
  };
  m_panelOwner->onEmpty = [this](DWORD uin) { (void)OnFileListEmpty(uin); };
  // Set after onQuery, so that the helper never gets a sink that cannot answer yet.
  m_behaviorHelper->SetConfig(m_behaviorSink.get());
}

// A sink may live on while someone still holds a reference to it. Clearing the callbacks keeps a
// late event from reaching the destroyed manager. A callback added in the constructor needs its
// counterpart here.
CFileTransferFrameMgr::~CFileTransferFrameMgr() {
  m_behaviorHelper->SetConfig(nullptr);
  m_requestSink->onRequest = nullptr;
  m_behaviorSink->onQuery = nullptr;
  m_sessionSink->onEvent = nullptr;
  m_sessionSink->onQueryClose = nullptr;
  m_eventSink->Clear();
  m_chainSink->onOpen = nullptr;
  m_panelOwner->Clear();
}

HRESULT CFileTransferFrameMgr::QueryInterface(REFIID riid, void** object) {
  // The cast by way of IIMComponent fixes which base answers for these two interfaces; the others
  // go through the general look-up.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMObject*>(static_cast<IIMComponent*>(this)), object);
  if (riid == uuidof<IDispatch>()) return AnswerAs(static_cast<IDispatch*>(static_cast<IIMComponent*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

// Registers four sinks. The request sink is not among them, as GetExtension hands it out on
// demand. Results of the registrations are ignored and the start always succeeds.
HRESULT CFileTransferFrameMgr::OnStart() {
  ComPtr<IBaseData> routeFilter;
  ComPtr<IBaseData> chainFilter;
  ComPtr<IBaseData> info;
  if (BaseData::CreateData(routeFilter.Put())) {
    (void)routeFilter->SetStr(u"route", kMainType);
    (void)routeFilter->SetStr(u"level", u"100");
    (void)routeFilter->SetStr(u"subtype", kSubType);
  }
  // Here the two types sit in a nested "info" object, unlike in the route filter, where they are
  // direct fields.
  if (BaseData::CreateData(chainFilter.Put()) && SUCCEEDED(chainFilter->CreateData(u"info", info.Put())) && info) {
    (void)info->SetStr(u"maintype", kMainType);
    (void)info->SetStr(u"subtype", kSubType);
  }
  (void)CsCmd::RegisterExtension(uuidof<IFileTransferEvent>(), nullptr,
                                 static_cast<IFileTransferEvent*>(m_eventSink.get()));
  if (IIMDataRouteReceiver* query = m_behaviorHelper->GetQueryObject())
    (void)CsCmd::RegisterExtension(uuidof<IIMDataRouteReceiver>(), routeFilter.get(), query);
  (void)CsCmd::RegisterExtension(uuidof<IIMMsgChainReader>(), chainFilter.get(),
                                 static_cast<IIMMsgChainReader*>(m_chainSink.get()));
  (void)CsCmd::RegisterExtension(uuidof<IChatSessionEvt>(), nullptr,
                                 static_cast<IChatSessionEvt*>(m_sessionSink.get()));
  return S_OK;
}

// Undoes OnStart. Each sink is named by the same interface and the same pointer as at
// registration, so a change to one method needs the matching change in the other.
HRESULT CFileTransferFrameMgr::OnStop() {
  if (IIMDataRouteReceiver* query = m_behaviorHelper->GetQueryObject())
    (void)CsCmd::UnregisterExtension(uuidof<IIMDataRouteReceiver>(), query);
  (void)CsCmd::UnregisterExtension(uuidof<IFileTransferEvent>(), static_cast<IFileTransferEvent*>(m_eventSink.get()));
  (void)CsCmd::UnregisterExtension(uuidof<IIMMsgChainReader>(), static_cast<IIMMsgChainReader*>(m_chainSink.get()));
  (void)CsCmd::UnregisterExtension(uuidof<IChatSessionEvt>(), static_cast<IChatSessionEvt*>(m_sessionSink.get()));
  return S_OK;
}

// The caller receives a reference of its own to the request sink. For another point `provider` is
// left as it was, and the answer is still S_OK.
HRESULT CFileTransferFrameMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider && pointId == uuidof<IFileRequestSink>())
    *provider = ComPtr<IUnknown>(static_cast<IFileRequestSink*>(m_requestSink.get())).Detach();
  return S_OK;
}

// The pointer is borrowed: the map keeps the reference, and ShowPendingItems drops it when it
// shows the notice. Null means that no notice is waiting.
IIMMsgPack* CFileTransferFrameMgr::PendingNotice(DWORD uin) const {
  const auto found = m_notices.find(uin);
  return found == m_notices.end() ? nullptr : found->second.get();
}

void CFileTransferFrameMgr::NoteRecent(DWORD uin) const {
  if (const auto recent = FindService<IRecentCommMgr>(m_services))
    (void)recent->AddRecent(uin, kRecentContact, DWORD(TimeUtil::GetServerTime()));
}

// `kind` is written only when a window is found, so callers set it to the usual kind beforehand.
CChatDlg* CFileTransferFrameMgr::ChatWindow(DWORD uin, LONG* kind) const {
  // A temporary chat stays open when its contact becomes a buddy (and a buddy's when the
  // contact is removed): the window of the other kind is the contact's window then.
  const LONG usual = SessionKind(m_services, uin);
  // The usual kind goes first: a buddy is tried as 0 then 2, another contact as 2 then 0.
  for (const LONG tried : {usual, usual == 0 ? LONG(2) : LONG(0)}) {
    if (auto* window = dynamic_cast<CChatDlg*>(CWnd::FromHandle(ChatAppUtil::GetChatSessionWnd(uin, tried)))) {
      if (kind) *kind = tried;
      return window;
    }
  }
  return nullptr;
}

// Accepts a null window, so it can be applied directly to the result of ChatWindow. A page object
// without a window handle counts as no page.
CSendFileDlg* CFileTransferFrameMgr::FilePage(CChatDlg* window) const {
  CChatSideBar* bar = window ? window->SideBar() : nullptr;
  auto* page = bar ? dynamic_cast<CSendFileDlg*>(bar->Page(kSidePageFiles)) : nullptr;
  return page && page->GetSafeHwnd() ? page : nullptr;
}

// The window must not be null. A page that is already open is returned as it is; only a new one
// gets its target and owner.
CSendFileDlg* CFileTransferFrameMgr::OpenFilePage(CChatDlg* window, DWORD uin, LONG kind) {
  if (CSendFileDlg* page = FilePage(window)) return page;
  window->OpenSidePage(kSidePageFiles);
  CSendFileDlg* page = FilePage(window);
  if (!page) return nullptr;
  page->SetTarget(uin, kind);
  // Through this owner the page reports an emptied list, which ends in OnFileListEmpty and closes
  // the page.
  page->SetOwner(m_panelOwner.get());
  return page;
}

// The answer is S_OK even when no window or page comes up; the file is then not added.
HRESULT CFileTransferFrameMgr::SendFile(DWORD uin, BSTR path) {
  NoteRecent(uin);
  m_announced.insert(uin);
  // The session is opened before the look-up, since ChatWindow only finds windows that exist.
  ChatAppUtil::OpenChatSession(uin, SessionKind(m_services, uin));
  LONG kind = SessionKind(m_services, uin);
  CChatDlg* window = ChatWindow(uin, &kind);
  if (!window) return S_OK;
  window->CreateSideBar();
  // Must be read before OpenFilePage, after which a page exists in either case. Only a newly
  // opened page makes the window redraw at once.
  const bool opened = FilePage(window) == nullptr;
  CSendFileDlg* page = OpenFilePage(window, uin, kind);
  if (!page) return S_OK;
  page->AddSendItem(uin, ToQString(path));
  if (opened) (void)window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return S_OK;
}

// A request takes one of three ways. A flagged one becomes a text record and is never offered for
// acceptance, one without a window is stored and routed as a message, and one with a window is
// added to the file page. Replayed requests from ShowPendingItems come through here as well.
HRESULT CFileTransferFrameMgr::OnFileRequest(DWORD uin, DWORD cookie, const QString& fileName, DWORD fileSize,
                                             DWORD receivedLength, IBaseData* info) {
  NoteRecent(uin);
  // Both session kinds are asked, as the contact may have changed between buddy and stranger while
  // the chat was open.
  const bool open = ChatAppUtil::IsChatSessionOpen(uin, 0) || ChatAppUtil::IsChatSessionOpen(uin, 2);
  if (Flagged(info)) {
    ComPtr<IIMMsgPack> notice;
    if (open) {
      if (BuildTransferRecord(m_services, receivedLength, uin, fileName, fileSize, kItemIdle, kRecordSecurityFlagged,
                              notice.Put(), info))
        ChatAppUtil::SetSessionFont(uin, notice.get());
      return S_OK;
    }
    // A contact has at most one waiting notice. Further flagged requests build no new one but are
    // still routed.
    if (!m_notices.contains(uin) && BuildTransferRecord(m_services, receivedLength, uin, fileName, fileSize, kItemIdle,
                                                        kRecordSecurityFlagged, notice.Put(), info))
      m_notices[uin] = notice;
    Route(m_services, KeyData(uin).get(), true, false, false, false);
    return S_OK;
  }
  LONG kind = SessionKind(m_services, uin);
  CChatDlg* window = open ? ChatWindow(uin, &kind) : nullptr;
  if (!window) {
    // Kept until the contact's window opens: also when a session is open but has no window.
    m_announced.insert(uin);
    m_pending[uin].push_back({cookie, fileName, fileSize, receivedLength});
    const ComPtr<IBaseData> request = KeyData(uin);
    if (request) {
      (void)request->SetStr(u"strFileName", Wide(fileName));
      (void)request->SetDword(u"dwFileCookie", cookie);
      (void)request->SetDword(u"dwFileSize", fileSize);
      (void)request->SetDword(u"dwReceivedLen", receivedLength);
    }
    Route(m_services, request.get(), false, false, false, false);
    return S_OK;
  }
  // The sound is on unless the data says otherwise. ShowPendingItems passes FALSE, because such a
  // request was already routed when it arrived.
  BOOL play = TRUE;
  if (info) (void)info->GetBool(u"bPlaySound", &play);
  RouteFileNotice(m_services, KeyData(uin).get(), false, play, false, false);
  m_announced.insert(uin);
  if (window->SidePanelHidden()) window->CreateSideBar();
  window->ShowSidePanel();
  if (CSendFileDlg* page = OpenFilePage(window, uin, kind))
    page->AddReceiveItem(uin, cookie, fileName, fileSize, receivedLength, info);
  return S_OK;
}

// Turns a waiting request that ended into a line of the contact's notice. Requests are told apart
// by cookie within one contact; an unknown contact or cookie changes nothing.
HRESULT CFileTransferFrameMgr::OnComplete(DWORD uin, DWORD cookie, int result, IBaseData*) {
  // Only requests nobody saw are kept here; an offer shown in a window ends there.
  const auto found = m_pending.find(uin);
  if (found == m_pending.end()) return S_OK;
  std::vector<PendingRequest>& requests = found->second;
  const auto request = std::find_if(requests.begin(), requests.end(),
                                    [cookie](const PendingRequest& kept) { return kept.cookie == cookie; });
  if (request == requests.end()) return S_OK;
  // The look-up creates an empty entry when there is none. If no pack can be made, the entry must
  // go again, because elsewhere its mere presence means that a notice is waiting. An existing pack
  // is extended, so several ended requests gather in one notice.
  ComPtr<IIMMsgPack>& notice = m_notices[uin];
  if (!notice && (!MsgUtil::CreateMsgPack(notice.Put()) || !notice)) {
    m_notices.erase(uin);
    return S_OK;
  }
  if (StorageBase::File::IsFileExist(QString::fromUtf16(kTransferFailurePicture))) {
    ComPtr<IIMMsgImage> picture;
    if (SUCCEEDED(notice->AddElem(MSG_ELEM_IMAGE, uuidof<IIMMsgImage>(), picture.PutVoid())) && picture)
      (void)picture->SetPath(kTransferFailurePicture);
  }
  ComPtr<IIMMsgText> line;
  if (FAILED(notice->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), line.PutVoid())) || !line) return S_OK;
  if (result == TransferResultCode::kCancelledByPeer)
    (void)line->SetText(
        Wide(u" "_s + SendFileText(u"IDS_SENDFILE_BRREQUEST_BECANCEL"_s,
                                   {ShortenFileName(request->fileName), FormatFileSize(request->fileSize)})));
  ComPtr<IIMMsgText> closing;
  if (SUCCEEDED(notice->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), closing.PutVoid())) && closing)
    (void)closing->SetText(u" \r\n    \r\n");
  // Only now, because the text above still reads the request's name and size and erasing
  // invalidates the iterator.
  requests.erase(request);
  // With the last request gone the contact is no longer announced, so ShowPendingItems then shows
  // just the notice.
  if (requests.empty()) {
    m_pending.erase(found);
    m_announced.erase(uin);
  }
  return S_OK;
}

HRESULT CFileTransferFrameMgr::OnMsgChainOpen(const QString& mainType, const QString& subType, const QString& key) {
  if (mainType != QStringView(kMainType) || subType != QStringView(kSubType)) return S_OK;
  const DWORD uin = key.toUInt();
  // The session has to be opened first. Without a window, OnFileRequest would put each replayed
  // request back into m_pending.
  ChatAppUtil::OpenContactChatSession(uin, nullptr);
  (void)ShowPendingItems(uin);
  return S_OK;
}

// Closes the chain entry under the same type pair and decimal key that the routed data carries.
// When the service or the chain is missing there is nothing to do.
void CFileTransferFrameMgr::RemovePendingChain(DWORD uin) const {
  const auto chains = FindService<IIMMsgChainMgr>(m_services);
  ComPtr<IMsgChain> chain;
  if (chains &&
      SUCCEEDED(chains->FindChain(BStr(QString::fromUtf16(kMainType)).get(), BStr(QString::fromUtf16(kSubType)).get(),
                                  BStr(QString::number(uin)).get(), chain.Put())) &&
      chain)
    (void)chain->Close();
}

// E_FAIL means that there was neither a notice nor an announced contact. An announced contact
// without waiting requests still gives S_OK, as happens after SendFile.
HRESULT CFileTransferFrameMgr::ShowPendingItems(DWORD uin) {
  RemovePendingChain(uin);
  // The notices of requests that ended unseen come first, then every request still live: the
  // chain is gone, so nothing would offer them again.
  const auto notice = m_notices.find(uin);
  const bool noticed = notice != m_notices.end();
  if (noticed) {
    // A reference of its own keeps the pack alive once its map entry is erased.
    const ComPtr<IIMMsgPack> pack = notice->second;
    m_notices.erase(notice);
    ChatAppUtil::SetSessionFont(uin, pack.get());
  }
  if (!m_announced.contains(uin)) return noticed ? S_OK : E_FAIL;
  const auto found = m_pending.find(uin);
  if (found == m_pending.end()) return S_OK;
  // The list is moved out and its entry erased before the loop, because OnFileRequest may add to
  // m_pending for the same contact. Walking the stored vector meanwhile would leave the loop with
  // invalid iterators.
  const std::vector<PendingRequest> requests = std::move(found->second);
  m_pending.erase(found);
  for (const PendingRequest& request : requests) {
    ComPtr<IBaseData> replay;
    // Fresh data switches the sound off; the original request data was not kept.
    if (BaseData::CreateData(replay.Put())) (void)replay->SetBool(u"bPlaySound", FALSE);
    (void)OnFileRequest(uin, request.cookie, request.fileName, request.fileSize, request.receivedLength, replay.get());
  }
  return S_OK;
}

// Answers only the sound question for file transfers and leaves `value` untouched for other
// queries. For "buddy" messages it plays the configured sound itself before it answers TRUE.
HRESULT CFileTransferFrameMgr::QueryMsgBehavior(const QString& mainType, const QString& subType,
                                                const QString& behavior, BOOL* value) {
  if (subType != QStringView(kSubType) || behavior != u"bMsgBehavior_PlaySound"_s || !value) return S_OK;
  if (mainType != QStringView(kMainType)) {
    *value = TRUE;
    return S_OK;
  }
  const auto settings = FindService<IHomedeckSetting>(m_services);
  ComPtr<IBaseData> sounds;
  // Without the settings service or a data object the query is left unanswered and no sound is
  // played.
  if (!settings || !BaseData::CreateData(sounds.Put())) return S_OK;
  (void)settings->GetSoundConfig(ContactUtil::GetSelfUin(m_services), sounds.get());
  // Stays FALSE when the field is missing, so the sound plays unless all sounds are switched off.
  BOOL closeAll = FALSE;
  (void)sounds->GetBool(u"bCloseAll", &closeAll);
  if (!closeAll) {
    QString file;
    (void)BaseData::GetStr(sounds.get(), u"bsBuddyMsgFile", file);
    (void)settings->PlaySoundFile(BStr(file).get(), FALSE, FALSE, FALSE);
  }
  *value = TRUE;
  return S_OK;
}

// Asks the user only while the contact's file page is open. Without a page or without the main
// service `allow` keeps the caller's value.
HRESULT CFileTransferFrameMgr::QueryClose(DWORD uin, BOOL* allow) {
  if (!FilePage(ChatWindow(uin))) return S_OK;
  const auto main = FindService<IHomedeckMgr>(m_services);
  if (!main) return S_OK;
  const HRESULT answer = main->ShowMessageBox(u"提示"_s, DOR::LoadStringW(u"FILETRANS_ABORTIFCLOSE_AIOCLOSE"_s),
                                              homedeck::kBoxYesNo, nullptr);
  // A successful result from the Yes/No box lets the window close; any failure code keeps it open.
  if (allow) *allow = SUCCEEDED(answer) ? TRUE : FALSE;
  return S_OK;
}

HRESULT CFileTransferFrameMgr::OnSessionEvent(DWORD uin, int event) {
  if (event != kChatSessionEvtClosing) return S_OK;
  // The page still has to exist at this point, so the transfers are cancelled on the closing
  // event. Other events are ignored.
  if (CSendFileDlg* page = FilePage(ChatWindow(uin))) page->CancelAll();
  return S_OK;
}

// Called through the page owner when the last item is gone. The window is looked up under both
// kinds, so the page is also closed when the contact's kind has changed since it was opened.
HRESULT CFileTransferFrameMgr::OnFileListEmpty(DWORD uin) {
  ChatAppUtil::OpenChatSession(uin, SessionKind(m_services, uin));
  if (CChatDlg* window = ChatWindow(uin)) window->CloseSidePage(kSidePageFiles);
  return S_OK;
}

}  // namespace talkpane

// The contact page: its windows, the sinks' lifetime, Kernel's events and the menus' requests.
#include "buddy/contact_page.h"

#include "buddy/panel_services.h"
#include "dialogs/message_dlg.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::panels;
namespace ev = homedeck::events;

namespace {

constexpr DWORD kContactListStyle = 0x46210000;  // child, clip siblings and children, vertical bar, tab stop
constexpr CRect kHiddenPlace(50, 129, 50 + 179, 129 + 300);
constexpr int kRecentRowHeight = 48;

QString Text(BSTR text) { return text ? QString::fromUtf16(text) : QString(); }

DWORD KeyNumber(BSTR key) { return Text(key).toUInt(); }

template <typename I, typename Sink>
std::pair<IID, IUnknown*> Point(const ComPtr<Sink>& sink) {
  return {uuidof<I>(), static_cast<I*>(sink.get())};
}

}  // namespace

CContactPage::CContactPage(std::shared_ptr<PanelServices> services, CardFactory cards)
    : CBuddyPanel(services), m_recent(services) {
  SetRequests(this);
  SetCardFactory(cards);
  m_recent.SetRequests(this);
  m_recent.SetCardFactory(std::move(cards));
  m_groupSink = CreateMemberSink<CGroupEventSink<Page>>(this);
  m_discussSink = CreateMemberSink<CDiscussEventSink<Page>>(this);
  m_takeSink = CreateMemberSink<ev::CMsgChainTakeSink<Page>>(this);
  m_infoSink = CreateMemberSink<CContactInfoSink<Page>>(this);
  m_queueSink = CreateMemberSink<ev::CMsgChainChangeSink<Page>>(this);
  m_recentSink = CreateMemberSink<ev::CRecentCommSink<Page>>(this);
  m_statusSink = CreateMemberSink<CContactStatusSink<Page>>(this);
  m_listSink = CreateMemberSink<ev::CListUpdateSink<Page>>(this);
  m_presentationSink = CreateMemberSink<ev::CContactPresentationSink<Page>>(this);
  m_folderSink = CreateMemberSink<ev::CContactFolderSink<Page>>(this);
  m_addFolderSink = CreateMemberSink<ev::CRequestSink<Page>>(this);
  m_renameFolderSink = CreateMemberSink<ev::CRequestSink<Page>>(this);
  m_deleteFolderSink = CreateMemberSink<ev::CRequestSink<Page>>(this);
  m_moveSink = CreateMemberSink<ev::CRequestSink<Page>>(this);
  m_deleteContactSink = CreateMemberSink<ev::CContactRelationCallbackSink<Page>>(this);
  m_tempSessionSink = CreateMemberSink<CTempSessionSink<Page>>(this);
  m_miniBlogSink = CreateMemberSink<ev::CMiniBlogSink<Page>>(this);

  for (const auto& [point, sink] : Registrations()) (void)services->RegisterExtension(point, nullptr, sink);
}

CContactPage::~CContactPage() {
  for (const auto& [point, sink] : Registrations()) (void)GetServices().UnregisterExtension(point, sink);
  if (m_created)
    for (const auto& [point, sink] : LateRegistrations()) (void)GetServices().UnregisterExtension(point, sink);
  ReleaseCallbackSink(m_groupSink);
  ReleaseCallbackSink(m_discussSink);
  ReleaseCallbackSink(m_takeSink);
  ReleaseCallbackSink(m_infoSink);
  ReleaseCallbackSink(m_queueSink);
  ReleaseCallbackSink(m_recentSink);
  ReleaseCallbackSink(m_statusSink);
  ReleaseCallbackSink(m_listSink);
  ReleaseCallbackSink(m_presentationSink);
  ReleaseCallbackSink(m_folderSink);
  ReleaseCallbackSink(m_addFolderSink);
  ReleaseCallbackSink(m_renameFolderSink);
  ReleaseCallbackSink(m_deleteFolderSink);
  ReleaseCallbackSink(m_moveSink);
  ReleaseCallbackSink(m_deleteContactSink);
  ReleaseCallbackSink(m_tempSessionSink);
  ReleaseCallbackSink(m_miniBlogSink);
  if (m_recent.GetSafeHwnd()) m_recent.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

std::vector<std::pair<IID, IUnknown*>> CContactPage::Registrations() const {
  return {Point<IIMContactPresentationEvent>(m_presentationSink),
          Point<IIMContactFolderEvent>(m_folderSink),
          Point<IIMListUpdateSink>(m_listSink),
          Point<IIMMsgChainSink>(m_queueSink),
          Point<IIMMsgChainReader>(m_takeSink),
          Point<IContactIMStatusEvt>(m_statusSink),
          Point<IContactIMInfoEvt>(m_infoSink),
          Point<IRecentCommEvent>(m_recentSink),
          Point<ITempMsgExtension>(m_tempSessionSink),
          Point<IMiniBlog2Evt>(m_miniBlogSink)};
}

std::vector<std::pair<IID, IUnknown*>> CContactPage::LateRegistrations() const {
  return {Point<IDiscussEventSink>(m_discussSink), Point<IGroupEventSink>(m_groupSink)};
}

void CContactPage::BindCallbacks() {
  m_takeSink->m_callback1 = &Page::OnMsgTaken;
  m_infoSink->m_callback1 = &Page::OnInfoEvt;
  m_queueSink->m_callback1 = &Page::OnMsgQueued;
  m_queueSink->m_callback2 = &Page::OnMsgUnqueued;
  m_recentSink->m_callback1 = &Page::OnRecentChanged;
  m_statusSink->m_callback1 = &Page::OnStatusEvt;
  m_listSink->m_callback1 = &Page::OnListUpdate;
  m_listSink->m_callback2 = &Page::OnListArranged;
  m_presentationSink->m_callback1 = &Page::OnPresentationEvt;
  m_folderSink->m_callback1 = &Page::OnFolderEvt;
  m_addFolderSink->m_callback1 = &Page::OnFolderAdded;
  m_tempSessionSink->m_callback2 = &Page::OnTempSessionRemoved;
  m_miniBlogSink->m_callback1 = &Page::OnMiniBlogItems;
  m_discussSink->m_callback1 = &Page::OnDiscussEvent;
  m_groupSink->m_callback1 = &Page::OnGroupEvent;
}

bool CContactPage::Create(CWnd* mainWindow) {
  if (m_created || !mainWindow) return m_created;
  CRect area;
  mainWindow->GetWindowRect(&area);
  mainWindow->ScreenToClient(&area);
  area.top += 160;
  area.left += 50;
  area.right -= 5;
  area.bottom -= 50;
  if (!CreateEx(0, u"ContactList"_s, {}, kContactListStyle, area, mainWindow, kControlId)) return false;
  SetWindowPos(static_cast<const CWnd*>(nullptr), kHiddenPlace.left, kHiddenPlace.top, kHiddenPlace.Width(),
               kHiddenPlace.Height(), SWP_HIDEWINDOW);
  if (m_recent.CreateEx(0, u"RecentList"_s, {}, WS_CHILD | WS_VISIBLE, area, this, CRecentPanel::kControlId))
    m_recent.SetWindowPos(static_cast<const CWnd*>(nullptr), kHiddenPlace.left, kHiddenPlace.top, kHiddenPlace.Width(),
                          kHiddenPlace.Height(), SWP_HIDEWINDOW);
  BindCallbacks();
  for (const auto& [point, sink] : LateRegistrations()) (void)GetServices().RegisterExtension(point, nullptr, sink);
  m_created = true;
  return true;
}

int CContactPage::Layout(int left, int top, int right, int bottom) {
  if (m_hWnd) MoveWindow(left + 1, top + 171, right - left - 1, bottom - top - 211, TRUE);
  return bottom - 40;
}

void CContactPage::ShowBuddyList() {
  if (m_recent.GetSafeHwnd()) m_recent.ShowWindow(SW_HIDE);
  if (!m_hWnd) return;
  ShowWindow(SW_SHOW);
  SetFocus();
}

QString CContactPage::NameOf(DWORD uin) {
  ContactRecord record;
  if (SUCCEEDED(GetServices().ContactInfo(uin, record)) && !record.name.isEmpty()) return record.name;
  return QString::number(uin);
}

void CContactPage::RemoveFolderRow(int folderId) {
  const int row = FindFolder(folderId);
  if (row >= 0) RemoveAt(row, -1);
}

void CContactPage::Arrange() {
  SortFolders();
  for (int r = 0; r < int(m_folders.size()); ++r) SortFolder(r);
  if (Widget()) Invalidate();
}

void CContactPage::ReloadRecentList() {
  if (!m_recent.GetSafeHwnd()) return;
  m_recent.ClearEntries();
  int rows = 0;
  for (DWORD uin : GetServices().RecentKeys(kRecentPerson)) {
    m_recent.AddEntry(CContactListCtrl::kPersonItem, uin, NameOf(uin), GetServices().RecentTime(uin, kRecentPerson));
    ++rows;
  }
  for (DWORD discussion : GetServices().RecentKeys(kRecentDiscuss)) {
    if (!GetServices().HasDiscuss(discussion)) continue;
    m_recent.AddEntry(CContactListCtrl::kDiscussItem, discussion, GetServices().DiscussName(discussion),
                      GetServices().RecentTime(discussion, kRecentDiscuss));
    ++rows;
  }
  CRect client;
  GetClientRect(&client);
  m_recent.MoveWindow(0, 0, client.Width(), rows * kRecentRowHeight, TRUE);
  m_recent.RestoreFlashes();
  m_recent.SortFolder(0);
  m_recent.Invalidate();
  if (Widget()) Invalidate();
}

// --- Requests ---------------------------------------------------------------------------------------

HRESULT CContactPage::DeleteBuddy(DWORD uin) { return GetServices().DeleteBuddy(uin, m_deleteContactSink.get()); }

HRESULT CContactPage::AddFolder(const QString& name) {
  const HRESULT result = GetServices().AddFolder(name, m_addFolderSink.get());
  if (result == kFolderLimitReached) {
    CMessageDlg box(this);
    box.SetContent(u"提示"_s, u"分组已满！"_s, homedeck::dialogs::kKindOk, 0);
    (void)GetServices().RunModal(box);
  } else if (FAILED(result)) {
    RemoveFolderRow(-1);
  }
  return S_OK;
}

HRESULT CContactPage::RenameFolder(DWORD folder, const QString& name) {
  return GetServices().RenameFolder(folder, name, m_renameFolderSink.get());
}

HRESULT CContactPage::DeleteFolder(DWORD folder) {
  if (folder < 10) return E_FAIL;
  const auto members = GetServices().FolderContacts(folder);
  if (!members) return E_FAIL;
  if (!members->empty()) {
    // The resource text names the default folder where the members go; only its first "%s"
    // is filled, so the text can never ask for arguments that are not there.
    QString text = GetServices().Text(u"DelFolder"_s);
    const qsizetype at = text.indexOf(u"%s"_s);
    if (at >= 0) text.replace(at, 2, GetServices().FolderName(1).value_or(QString()));
    CMessageDlg box(this);
    box.SetContent(u"删除分组"_s, text, homedeck::dialogs::kKindOkCancel, 0);
    if (GetServices().RunModal(box) != IDOK) return S_OK;
  }
  if (!GetServices().HasFolderService()) return E_FAIL;
  (void)GetServices().DeleteFolder(folder, m_deleteFolderSink.get());
  return S_OK;
}

HRESULT CContactPage::MoveContact(DWORD uin, DWORD folder) {
  if (uin == 0) return E_NOTIMPL;
  (void)GetServices().MoveContact(uin, folder, m_moveSink.get());
  return S_OK;
}

// --- Events ------------------------------------------------------------------------------------------

HRESULT CContactPage::OnStatusEvt(LONG event, DWORD uin, IBaseData* data) {
  if (event != 1 || !data) return S_OK;
  WORD status = 0;
  (void)data->GetWord(u"@wStatus", &status);
  if (uin == GetServices().SelfUin()) {
    if (status != 0)
      SetItemStatus(uin, status);
    else if (m_hWnd)
      ResetAllStatus();
    GetServices().RefreshOwnInfo();
    return S_OK;
  }
  WORD shown = 0;
  GetItemStatus(uin, shown);
  if (shown == 0 && status != 0) {
    // The buddy came online: the log-in sound, unless sounds are off or this one is.
    const auto sounds = GetServices().Sounds();
    if (sounds && !sounds->closeAll && sounds->buddyLogin) GetServices().PlaySound(sounds->buddyLoginFile);
  }
  SetItemStatus(uin, status);
  m_recent.SetPersonStatus(uin, status);
  return S_OK;
}

HRESULT CContactPage::OnInfoEvt(LONG event, DWORD uin) {
  const bool own = uin == GetServices().SelfUin();
  switch (event) {
    case 1: {
      ContactRecord record;
      const HRESULT found = GetServices().ContactInfo(uin, record);
      if (found == E_FAIL) return E_FAIL;
      if (own) GetServices().RefreshOwnInfo();
      if (FAILED(found)) return S_OK;
      DWORD folder = 1;
      if (!own) {
        HRESULT placed = S_OK;
        const auto where = GetServices().ContactFolder(uin, 1, &placed);
        if (FAILED(placed)) return E_FAIL;
        if (!where) return S_OK;
        folder = *where;
      }
      const QString name = record.name.isEmpty() ? QString::number(uin) : record.name;
      AddItem(int(folder), name, int(record.faceId), uin, kPersonItem, 0, 0, 0);
      return S_OK;
    }
    case 3:
    case 5:
      if (Widget()) Invalidate();
      return S_OK;
    case 4:
      (void)GetServices().LongNickname(uin);
      if (own) {
        GetServices().RefreshOwnInfo();
        if (Widget()) Invalidate();
      }
      return S_OK;
    default:
      return S_OK;
  }
}

HRESULT CContactPage::OnListUpdate(LONG event, IBaseArray* items) {
  if (event != 1) return 1;
  UINT count = 0;
  if (!items || FAILED(items->GetCount(&count))) return S_OK;
  const ItemBatch batch(*this);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (FAILED(items->GetData(i, element.Put())) || !element) continue;
    DWORD folder = 0, uin = 0;
    (void)element->GetDword(u"dwFolderID", &folder);
    (void)element->GetDword(u"dwUin", &uin);
    ContactRecord record;
    const HRESULT found = GetServices().ContactInfo(uin, record);
    if (found == E_FAIL) return E_FAIL;
    AddItem(int(folder), record.name.isEmpty() ? QString::number(uin) : record.name, 2, uin, kPersonItem, 0, 0, 0);
  }
  return S_OK;
}

HRESULT CContactPage::OnListArranged(LONG event) {
  if (event != 1) return 1;
  Arrange();
  return S_OK;
}

HRESULT CContactPage::OnPresentationEvt(DWORD uin) {
  HRESULT placed = S_OK;
  const auto folder = GetServices().ContactFolder(uin, 1, &placed);
  if (FAILED(placed)) return E_FAIL;
  if (folder) {
    RemoveFromOtherFolder(int(*folder), uin);
    AddItem(int(*folder), NameOf(uin), 2, uin, kPersonItem, 0, 0, 0);
    RestoreFlash(uin);
    SetItemStatus(uin, GetServices().ContactStatus(uin));
    return S_OK;
  }
  // No longer a buddy.
  int row = -1, item = -1;
  while (FindItem(uin, row, item)) {
    StopItemFlash(row, item);
    RemoveAt(row, item);
  }
  StopFlash(uin);
  m_recent.RemoveBuddy(uin);
  m_recent.StopFlash(CContactListCtrl::kPersonItem, uin, true);
  GetServices().CloseSession(uin, kChatSessionBuddy);
  return S_OK;
}

HRESULT CContactPage::OnFolderEvt(DWORD folder) {
  const auto name = GetServices().FolderName(folder);
  if (!name && folder != 1) RemoveFolderRow(int(folder));
  if (!m_hWnd || !name) return S_OK;
  if (HasFolder(int(folder)))
    UpdateFolder(int(folder), *name, 1, TRUE);
  else
    CContactListCtrl::AddFolder(*name, int(folder), 0, 1);
  Invalidate();
  return S_OK;
}

HRESULT CContactPage::OnFolderAdded(LONG, IBaseData*) {
  RemoveFolderRow(-1);
  return S_OK;
}

HRESULT CContactPage::OnMsgQueued(BSTR mainType, BSTR, BSTR key, DWORD, DWORD) {
  const QString kind = Text(mainType);
  const DWORD id = KeyNumber(key);
  if (kind == u"buddy"_s) {
    StartFlash(id);
    m_recent.StartFlash(kPersonItem, id);
  } else if (kind == u"group"_s) {
    m_recent.StartFlash(kGroupItem, id);
    m_recent.RefreshGroup(id);
  } else if (kind == u"discuss"_s) {
    m_recent.RefreshDiscuss(id);
  }
  return S_OK;
}

HRESULT CContactPage::OnMsgUnqueued(BSTR mainType, BSTR, BSTR key, DWORD, DWORD) {
  const QString kind = Text(mainType);
  const DWORD id = KeyNumber(key);
  if (kind == u"buddy"_s) {
    StopFlash(id);
    m_recent.StopFlash(kPersonItem, id, true);
  } else if (kind == u"group"_s) {
    m_recent.StopFlash(kGroupItem, id, true);
    m_recent.RefreshGroup(id);
  } else if (kind == u"discuss"_s) {
    m_recent.StopFlash(kDiscussItem, id, true);
    m_recent.RefreshDiscuss(id);
  }
  return S_OK;
}

HRESULT CContactPage::OnMsgTaken(BSTR mainType, BSTR subType, BSTR, IBaseArray* items) {
  return GetServices().ShowContactNotices(mainType, subType, items);
}

HRESULT CContactPage::OnRecentChanged(DWORD, BYTE) {
  ReloadRecentList();
  return S_OK;
}

HRESULT CContactPage::OnGroupEvent(LONG event, DWORD group, std::uintptr_t) {
  if (event == 3 || event == 23)
    ReloadRecentList();
  else if (event == 25)
    m_recent.RefreshGroup(group);
  return S_OK;
}

HRESULT CContactPage::OnDiscussEvent(LONG event, DWORD discussion, IUnknown*) {
  if (event == 102) {
    ReloadRecentList();
    m_recent.RefreshDiscuss(discussion);
  } else if (event == 104) {
    ReloadRecentList();
  }
  return S_OK;
}

HRESULT CContactPage::OnTempSessionRemoved(DWORD uin, ITempSession*) {
  if (!GetServices().HasRecentService()) return E_FAIL;
  (void)GetServices().DeleteRecent(uin, kRecentPerson);
  ReloadRecentList();
  return S_OK;
}

HRESULT CContactPage::OnMiniBlogItems(IBaseArray* items) {
  if (!items) return E_FAIL;
  MiniBlogUpdate(items);
  m_recent.ClearMiniBlogMarks(items);
  if (m_recent.GetSafeHwnd()) m_recent.Invalidate();
  return S_OK;
}

/*
 * Shows the outcome of one find request, as contacts or as groups. SetReply must come before
 * WM_FIND_SHOW_REPLY, whose wParam gives the kind: 0 is one contact, 1 a list of contacts, 2 one
 * group, and other values a list of group ids. For the lists, ShowReply puts the ids into m_pages
 * and the details are requested a page at a time. The answers come back through the reply sinks,
 * entries without a record are dropped, and the remaining rows go to the list. The page links post
 * back into TurnPage, which starts the same round for the neighbouring page.
 */
#include "find/result_dlg.h"

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "dialog_colours.h"
#include "interfaces/contact_finder.h"
#include "interfaces/group_mgr.h"
#include "interfaces/long_nick.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/misc_util.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
const QString kNoResult = u"没有相关查找结果!"_s;
const QString kNoGroup = u"您要查找的群不存在！"_s;

// The elements of the reply's "arResults", objects or numbers.
ComPtr<IBaseArray> Results(IBaseData* reply) {
  ComPtr<IBaseArray> results;
  if (!reply || FAILED(reply->GetArray(u"arResults", results.Put()))) return {};
  return results;
}

using BaseData::CountOf;

// Gives a null pointer when the element cannot be read as an object.
ComPtr<IBaseData> ElementAt(IBaseArray* array, UINT index) {
  ComPtr<IBaseData> element;
  if (FAILED(array->GetData(index, element.Put()))) return {};
  return element;
}

}  // namespace

// `lookUp` is copied for both arguments: they may be evaluated in either order, so moving it into
// one could leave the other an empty source.
CResultDlg::CResultDlg(ServiceSource lookUp) : CResultDlg(lookUp, PlatformRowActions(lookUp)) {}

// The list is built from m_lookUp, not from the moved parameter; this relies on m_lookUp being
// declared before m_list. The sinks' callbacks hold a bare `this`, which is why the destructor
// detaches them.
CResultDlg::CResultDlg(ServiceSource lookUp, const FindRowActions& actions)
    : CCommonDlg(kResultTemplate, nullptr),
      m_lookUp(std::move(lookUp)),
      m_list(std::make_unique<CFindResultList>(m_lookUp, actions)),
      m_detailsSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnDetails(code, reply); })),
      m_groupPageSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnGroupPage(code, reply); })),
      m_memberCountSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnMemberCount(code, reply); })),
      m_longNickSink(ReplySink::Make([](LONG, IBaseData*) {})) {
  m_templateSize = {420, 388};
}

CResultDlg::~CResultDlg() {
  // Sinks are reference counted and can outlive the dialog while a request is pending; detaching
  // comes first so that a late reply does not reach a handler of a destroyed object.
  for (const auto& sink : {m_detailsSink, m_groupPageSink, m_memberCountSink, m_longNickSink}) sink->Detach();
  if (m_hWnd) DestroyWindow();
}

BOOL CResultDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  m_pages.reset({});
  (void)m_list->Create(CRect(3, 61, 417, 325), this, kIdResultList);
  m_list->ShowMessage(QString());
  CRect client;
  GetClientRect(&client);
  (void)m_title.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(20, 38, 300, 58), this, kIdResultTitle);
  (void)m_pageNumber.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(20, client.bottom - 54, 140, client.bottom - 34),
                            this, kIdPageNumber);
  // In a client area of 420 by 388 this is (373, 335, 413, 353); the previous link has the same
  // size 60 pixels further left, from 313 to 353.
  const CRect next(client.right - 47, client.bottom - 53, client.right - 7, client.bottom - 35);
  (void)m_nextText.Create(u"下一页"_s, WS_CHILD | WS_VISIBLE, next, this, kIdNextPage);
  (void)m_previousText.Create(u"上一页"_s, WS_CHILD | WS_VISIBLE,
                              CRect(next.left - 60, next.top, next.right - 60, next.bottom), this, kIdPreviousPage);
  // Each link takes over a static text and reports a click as its own window message, handled in
  // WindowProc. Both texts start disabled and stay so until PageShown knows which neighbouring
  // pages exist.
  for (auto [link, text, notice] : {std::tuple{&m_previous, &m_previousText, WM_FIND_PREVIOUS_PAGE},
                                    std::tuple{&m_next, &m_nextText, WM_FIND_NEXT_PAGE}}) {
    (void)link->Attach(text->GetSafeHwnd(), 1);
    link->SetCorlor(0x2F1609, 0xD0741C, kDialogBackground);
    link->SetNotify(1, notice, 0);
    (void)text->EnableWindow(FALSE);
  }
  (void)m_close.Create(u"关闭"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RowButtonPlace(client), this, kIdResultClose);
  m_close.SetDefaultBitmaps();
  (void)m_list->SetFocus();
  SetWindowText(u"查找联系人/群"_s);
  SetCaption(u"查找联系人/群"_s, FALSE);
  // FALSE tells the dialog manager that the focus has been set already; TRUE would move it away
  // from the list.
  return FALSE;
}

// Both queries answer false while the window has not been created.
bool CResultDlg::PreviousEnabled() const { return m_previousText.GetSafeHwnd() && m_previousText.IsWindowEnabled(); }
bool CResultDlg::NextEnabled() const { return m_nextText.GetSafeHwnd() && m_nextText.IsWindowEnabled(); }

BOOL CResultDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdResultClose && HIWORD(wParam) == BN_CLICKED) {
    OnBnClickedButtonClose();
    return TRUE;
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

LRESULT CResultDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FIND_SHOW_REPLY:
      ShowReply(int(wParam));
      return 0;
    case WM_FIND_PREVIOUS_PAGE:
      TurnPage(-1);
      return 0;
    case WM_FIND_NEXT_PAGE:
      TurnPage(1);
      return 0;
    // Takes the same way out as the Close button, so a pending request for contact details is
    // cancelled here too.
    case WM_CLOSE:
      OnBnClickedButtonClose();
      return 0;
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

void CResultDlg::NoResult(const QString& text) {
  m_list->ShowMessage(text);
  (void)m_close.SetFocus();
}

// Starts afresh for the reply held in m_reply. Kinds 0 and 2 end in a single row; the others fill
// m_pages and load the first page.
void CResultDlg::ShowReply(int kind) {
  m_kind = kind;
  const bool groups = kind == 2 || kind == 3;
  m_title.SetWindowText(DOR::LoadStringW(groups ? u"FindResultGroup"_s : u"FindResult"_s));
  // Records of an earlier reply must not supply rows for this one.
  m_groupRecords.clear();
  if (!m_reply) return NoResult(kNoResult);
  if (kind == 0) {
    FoundContact contact = ReadFoundContact(m_reply.get());
    contact.longNick = LongNickOf(m_lookUp, contact.uin);
    m_pages.reset({{contact.uin, contact.status}});
    (void)m_pages.TurnTo(0);
    m_list->ShowContacts({contact});
  } else if (kind == 2) {
    m_pages.reset({});
    const DWORD group = ReadDword(m_reply.get(), u"dwGroupId");
    const auto groupMgr = FindService<IGroupMgr>(m_lookUp);
    ComPtr<IBaseArray> known;
    if (!groupMgr || !BaseData::CreateArray(known.Put())) return NoResult(kNoResult);
    // Records at hand are put into `known` during the call; otherwise the answer comes later
    // through m_memberCountSink to OnMemberCount.
    const HRESULT asked =
        groupMgr->FetchGroupListInfo(BaseData::DwordArray({group}).get(), known.get(), DWORD(MiscUtil::MakeUniqueId()),
                                     m_memberCountSink->Group(), TRUE);
    // With the record at hand, the row is built from the find reply, completed with the record's
    // member count. With no record and a successful call nothing is shown yet, as OnMemberCount
    // will add the row.
    if (CountOf(known.get()) == 1) {
      if (const auto record = ElementAt(known.get(), 0))
        (void)m_reply->SetWord(u"wGroupMemberNum", BaseData::ReadWord(record.get(), u"wGroupMemberNum"));
      AddGroupRow(m_reply.get());
    } else if (FAILED(asked)) {
      NoResult(kNoGroup);
    }
  } else {
    const auto results = Results(m_reply.get());
    const UINT count = CountOf(results.get());
    if (count == 0) return NoResult(kNoResult);
    std::vector<FoundEntry> all;
    for (UINT i = 0; i < count; ++i) {
      // Contacts come as objects with a number and a status. Groups come as plain numbers: their
      // status is set to 0, and an element that is not a number is skipped.
      if (kind == 1) {
        const auto element = ElementAt(results.get(), i);
        all.push_back({ReadDword(element.get(), u"dwUin"), BaseData::ReadWord(element.get(), u"wStatus")});
      } else {
        DWORD id = 0;
        if (SUCCEEDED(results->GetDword(i, &id))) all.push_back({id, 0});
      }
    }
    m_pages.reset(std::move(all));
    (void)m_pages.TurnTo(0);
    if (kind == 1)
      FetchContactPage();
    else
      LoadGroupPage();
  }
}

// Asks for the contacts of the current page alone; the answer arrives in OnDetails. Without the
// finder service the list stays as it is.
void CResultDlg::FetchContactPage() {
  const auto finder = FindService<IContactFingerMgr>(m_lookUp);
  if (!finder) return;
  std::vector<DWORD> ids;
  for (const FoundEntry& entry : m_pages.PageEntries()) ids.push_back(entry.id);
  (void)finder->GetFoundUsersInfo(BaseData::DwordArray(ids).get(), m_detailsSink->Unkeyed());
}

void CResultDlg::OnDetails(LONG code, IBaseData* reply) {
  if (code != CallbackResult::Success) return m_list->ShowMessage(u"从服务器获取好友信息失败！"_s);
  ShowContactPage(reply);
  (void)m_list->SetFocus();
}

// Joins two sources: the details give the records, while m_pages gives the order of the rows and
// the status found by the search.
void CResultDlg::ShowContactPage(IBaseData* details) {
  const auto results = Results(details);
  std::map<DWORD, FoundContact> records;
  for (UINT i = 0, count = CountOf(results.get()); i < count; ++i) {
    const auto element = ElementAt(results.get(), i);
    QString name;
    // A person without a name ends the page unshown.
    if (!element || !BaseData::GetStr(element.get(), u"strUserName", name)) return;
    FoundContact contact = ReadFoundContact(element.get());
    contact.longNick = LongNickOf(m_lookUp, contact.uin);
    records[contact.uin] = contact;
  }
  // Has to run before the rows are built: records[entry.id] below would create a blank contact for
  // an id without a record.
  m_pages.DropWithout([&](DWORD uin) { return records.contains(uin); }, false);
  // The fresh long nicknames arrive as contact-information events of the list.
  std::vector<DWORD> uins;
  for (const auto& [uin, contact] : records) uins.push_back(uin);
  if (const auto nicks = FindService<ILongNickName>(m_lookUp))
    (void)nicks->UpdateLongNicks(BaseData::DwordArray(uins).get(), m_longNickSink->Keyed());
  std::vector<FoundContact> rows;
  for (const FoundEntry& entry : m_pages.PageEntries()) {
    FoundContact contact = records[entry.id];
    // The status comes from the find reply's entry and replaces whatever the details held.
    contact.status = entry.status;
    rows.push_back(contact);
  }
  // Comes after the dropping, since that can change whether there is a previous or next page.
  PageShown();
  m_list->ShowContacts(std::move(rows));
}

// Gathers the current page's group records from two places: those at hand come back in `known` at
// once, the others later through OnGroupPage. Both go into m_groupRecords, which is cleared first
// and so holds one page's records.
void CResultDlg::LoadGroupPage() {
  const auto groupMgr = FindService<IGroupMgr>(m_lookUp);
  ComPtr<IBaseArray> known;
  if (!groupMgr || !BaseData::CreateArray(known.Put())) return;
  std::vector<DWORD> ids;
  for (const FoundEntry& entry : m_pages.PageEntries()) ids.push_back(entry.id);
  m_groupRecords.clear();
  (void)groupMgr->FetchGroupListInfo(BaseData::DwordArray(ids).get(), known.get(), DWORD(MiscUtil::MakeUniqueId()),
                                     m_groupPageSink->Group(), TRUE);
  for (UINT i = 0, count = CountOf(known.get()); i < count; ++i) {
    const FoundGroup group = ReadFoundGroup(ElementAt(known.get(), i).get());
    m_groupRecords[group.id] = group;
  }
  // With ten ids and ten known records the page is shown now. With seven known it waits, and
  // OnGroupPage adds the missing ones to the seven before showing it.
  if (CountOf(known.get()) >= ids.size()) ShowGroupPage();
}

void CResultDlg::OnGroupPage(LONG code, IBaseData* reply) {
  // A failed fetch replaces the page with the message, even when some of its records were already
  // known.
  if (code != CallbackResult::Success) return m_list->ShowMessage(kNoGroup);
  const auto results = Results(reply);
  for (UINT i = 0, count = CountOf(results.get()); i < count; ++i) {
    const FoundGroup group = ReadFoundGroup(ElementAt(results.get(), i).get());
    m_groupRecords[group.id] = group;
  }
  ShowGroupPage();
  (void)m_list->SetFocus();
}

void CResultDlg::ShowGroupPage() {
  // As with contacts, ids without a record go first, because the lookup below would insert an
  // empty group for them.
  m_pages.DropWithout([this](DWORD group) { return m_groupRecords.contains(group); }, true);
  std::vector<FoundGroup> rows;
  for (const FoundEntry& entry : m_pages.PageEntries()) rows.push_back(m_groupRecords[entry.id]);
  PageShown();
  m_list->ShowGroups(std::move(rows));
}

// Ends a search for one group whose record was not at hand. The row is built from the fetched
// record, not from m_reply, and an empty answer counts as not found even when the code reports
// success.
void CResultDlg::OnMemberCount(LONG code, IBaseData* reply) {
  const auto results = Results(reply);
  const auto first = CountOf(results.get()) > 0 ? ElementAt(results.get(), 0) : ComPtr<IBaseData>();
  if (code != CallbackResult::Success || !first) return m_list->ShowMessage(kNoGroup);
  AddGroupRow(first.get());
}

// Leaves the links alone: they keep the disabled state given by OnInitDialog, as one row has no
// neighbouring page.
void CResultDlg::AddGroupRow(IBaseData* group) {
  const FoundGroup record = ReadFoundGroup(group);
  m_pages.reset({{record.id, 0}});
  (void)m_pages.TurnTo(0);
  m_list->ShowGroups({record});
}

void CResultDlg::PageShown() {
  (void)m_previousText.EnableWindow(m_pages.HasPrevious());
  (void)m_nextText.EnableWindow(m_pages.HasNext());
  m_previousText.Invalidate();
  m_nextText.Invalidate();
}

// `step` is -1 or 1. The link just used is disabled until PageShown sets it again, so a second
// click cannot turn another page while the details are still on their way.
void CResultDlg::TurnPage(int step) {
  (void)(step < 0 ? m_previousText : m_nextText).EnableWindow(FALSE);
  (void)m_pages.TurnTo(m_pages.Page() + step);
  (void)m_list->EnsureVisible(0, FALSE);
  // The kind chosen in ShowReply decides how the new page is fetched; kinds 0 and 2 have nothing
  // to fetch.
  if (m_kind == 1) FetchContactPage();
  if (m_kind == 3) LoadGroupPage();
  // Pages count from 0 and the label from 1: turning forward from the first page gives Page() 1
  // and shows 2. Before the first turn the label is empty.
  m_pageNumber.SetWindowText(u"当前第%1页"_s.arg(m_pages.Page() + 1));
}

void CResultDlg::OnBnClickedButtonClose() {
  // The cancel call is given the same sink in the same unkeyed form as the request in
  // FetchContactPage.
  if (const auto finder = FindService<IContactFingerMgr>(m_lookUp))
    (void)finder->CancelGetFoundUsersInfo(m_detailsSink->Unkeyed());
  CloseDialog();
}

// Releases the reply, then closes according to how the window was opened: a modal one has to leave
// its loop through EndDialog, any other is destroyed directly, and without a window nothing more
// happens.
void CResultDlg::CloseDialog() {
  m_reply = {};
  if (IsModal())
    EndDialog(IDOK);
  else if (m_hWnd)
    DestroyWindow();
}

}  // namespace sundrix::dialogs

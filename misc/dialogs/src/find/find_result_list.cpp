/*
 * Shows search hits as owner-drawn rows, or a single text row, and carries out clicks on them. The
 * Show methods replace the records and the mode flags, then ResetRows rebuilds the items, so that
 * hit testing and drawing agree on what a row number means. A mouse message is turned into a row
 * and a position inside it, which choose between ActOn and ViewInformation. Contact events arrive
 * through a sink registered in the constructor and refresh the matching rows. Questions about the
 * user's own number, buddies and groups go through replaceable functions.
 */
#include "find/find_result_list.h"

#include <QDate>

#include "addbuddy/contact_lines.h"
#include "interfaces/contact_info.h"
#include "interfaces/homedeck.h"
#include "interfaces/long_nick.h"
#include "interfaces/user_dialogs.h"
#include "joingroup/add_group_dlg.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "kernel/web/group_util.h"
#include "kernel/web/misc_util.h"
#include "kernel/web/web_entry.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/bstr.h"
#include "port/ui/gdi.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "shared/contact_info_event_sink.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

// Each function holds its own copy of lookUp, so the actions do not depend on the lifetime of the
// argument.
FindRowActions PlatformRowActions(const ServiceSource& lookUp) {
  FindRowActions actions;
  actions.selfUin = [lookUp] { return ContactUtil::GetSelfUin(lookUp); };
  actions.relationType = [lookUp](DWORD uin) { return ContactUtil::GetRelationType(lookUp, uin); };
  actions.isGroupMember = [lookUp](DWORD group) { return GroupUtil::GetGroupMemberFlg(lookUp, group) != FALSE; };
  actions.contactName = [lookUp](DWORD uin) { return ContactUtil::GetContactNameEx(lookUp, uin); };
  return actions;
}

namespace {
// A COLORREF has blue in the high byte and red in the low one: 0xD0741C is red 0x1C, green 0x74,
// blue 0xD0.
constexpr COLORREF kNameColour = 0x2F1609;
constexpr COLORREF kActionColour = 0xD0741C;
constexpr COLORREF kLineColour = 0x595959;
constexpr COLORREF kSelected = 0xE8DBB1;
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// Shifts a rectangle given relative to a row to the row's place in the list: a top of 5 in a row
// that starts at 53 becomes 58.
CRect Moved(const CRect& rect, int top) { return CRect(rect.left, rect.top + top, rect.right, rect.bottom + top); }

void DrawHead(const ServiceSource& lookUp, const QString& picture, CDC* dc, const CRect& head) {
  // A picture equal to the one returned for group 0 is drawn as a transparent bitmap, any other as
  // an ordinary picture. The same test runs for people's heads.
  if (picture == ContactUtil::GetGroupHeadFile(lookUp, 0))
    DrawTransparentBmp(picture, dc, head.left, head.top + 1, 40, 40);
  else
    DrawPicture(picture, dc, head.left, head.top + 1, 40, 40);
}
}  // namespace

QString LongNickOf(const ServiceSource& lookUp, DWORD uin) {
  const auto nicks = FindService<ILongNickName>(lookUp);
  ComPtr<IBaseData> record;
  // A missing service, a failed call and a call that succeeds without a record all end in an empty
  // text.
  if (!nicks || FAILED(nicks->GetLongNickInfo(uin, record.Put())) || !record) return {};
  return ReadStr(record.get(), u"strLongNickname");
}

// longNick is not read from the record and stays empty here; OnContactInfo sets it when a nickname
// event arrives.
FoundContact ReadFoundContact(IBaseData* data) {
  FoundContact contact;
  contact.uin = ReadDword(data, u"dwUin");
  contact.status = BaseData::ReadWord(data, u"wStatus");
  contact.name = ReadStr(data, u"strUserName");
  contact.sex = BaseData::ReadByte(data, u"cSex");
  INT64 birth = 0;
  // This calls through data directly, so null is tested first; on failure birth keeps its 0.
  if (data && SUCCEEDED(data->GetInt64(u"qwBirth", &birth))) contact.birth = birth;
  contact.area = ReadDword(data, u"dwAreaCode");
  contact.stockYear = ReadDword(data, u"dwStockYear");
  contact.headIndex = ReadDword(data, u"dwHeadIndex");
  BOOL cfa = FALSE;
  contact.cfa = data && SUCCEEDED(data->GetBool(u"bIsCFA", &cfa)) && cfa;
  return contact;
}

FoundGroup ReadFoundGroup(IBaseData* data) {
  FoundGroup group;
  group.id = ReadDword(data, u"dwGroupId");
  group.name = ReadStr(data, u"strGroupName");
  group.introduction = ReadStr(data, u"strGroupJianjie");
  group.members = BaseData::ReadWord(data, u"wGroupMemberNum");
  group.face = ReadDword(data, u"dwGroupFace");
  group.groupClass = ReadDword(data, u"dwGroupClass");
  group.option = ReadDword(data, u"dwGroupOption");
  group.owner = ReadDword(data, u"dwGroupOwnerUin");
  return group;
}

// The join dialog is built from the member m_lookUp, because the parameter has been moved from by
// then. This relies on m_lookUp being declared before m_joinDialog. Registration waits for the
// body, when the members that the callback uses exist.
CFindResultList::CFindResultList(ServiceSource lookUp, FindRowActions actions)
    : m_lookUp(std::move(lookUp)),
      m_actions(std::move(actions)),
      m_joinDialog(std::make_unique<CAddGroupDlg>(m_lookUp)),
      m_infoSink(ContactInfoEventSink::Make([this](LONG event, DWORD uin) { OnContactInfo(event, uin); })) {
  (void)CsCmd::RegisterExtension(uuidof<IContactIMInfoEvt>(), nullptr, InfoSink());
}

CFindResultList::~CFindResultList() {
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMInfoEvt>(), InfoSink());
  // The sink is reference counted and can outlive the list if someone else still holds it, while
  // its callback captures this. It is therefore detached as well as unregistered.
  m_infoSink->Detach();
}

IContactIMInfoEvt* CFindResultList::InfoSink() { return m_infoSink.get(); }

void CFindResultList::OnContactInfo(LONG event, DWORD uin) {
  // ShowGroups and ShowMessage leave m_contacts as it was, so without this test an event could
  // redraw a row that now shows something else.
  if (!m_dataMode || m_groupRows) return;
  if (event != ContactIMInfoEvent::CustomHead && event != ContactIMInfoEvent::LongNickName) return;
  // The loop does not stop at the first match, so a person listed twice has both rows refreshed.
  for (size_t row = 0; row < m_contacts.size(); ++row) {
    if (m_contacts[row].uin != uin) continue;
    if (event == ContactIMInfoEvent::LongNickName) m_contacts[row].longNick = LongNickOf(m_lookUp, uin);
    if (m_hWnd) (void)RedrawItems(int(row), int(row));
  }
}

BOOL CFindResultList::Create(const RECT& rect, CWnd* parent, UINT id) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                      LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_OWNERDATA;
  if (!CListCtrl::Create(style, rect, parent, id)) return FALSE;
  // The rows take the height of the (empty) small images.
  (void)m_rowHeight.Create(1, kFindRowHeight, ILC_COLOR32, 0, 1);
  (void)SetImageList(&m_rowHeight, LVSIL_SMALL);
  // With the header hidden, one column as wide as the client area makes each row a single drawing
  // surface.
  CRect client;
  GetClientRect(&client);
  (void)InsertColumn(0, u"item0"_s, LVCFMT_LEFT, client.Width());
  (void)SetBkColor(0xFFFFFF);
  return TRUE;
}

int CFindResultList::RowCount() const {
  // A message counts as one row, whatever records are still kept from an earlier result.
  if (!m_dataMode) return 1;
  return int(m_groupRows ? m_groups.size() : m_contacts.size());
}

// Callers set the mode flags and the records first, because the selection below depends on
// m_dataMode. The items get empty texts, as DrawItem takes its content from the records or the
// message. Only a data row is preselected; a message row is not.
void CFindResultList::ResetRows(int count) {
  (void)DeleteAllItems();
  for (int row = 0; row < count; ++row) (void)InsertItem(row, QString());
  if (count > 0 && m_dataMode) (void)SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  (void)EnsureVisible(0, FALSE);
  Invalidate();
}

void CFindResultList::ShowContacts(std::vector<FoundContact> rows) {
  m_dataMode = true;
  m_groupRows = false;
  m_contacts = std::move(rows);
  ResetRows(int(m_contacts.size()));
}

void CFindResultList::ShowGroups(std::vector<FoundGroup> rows) {
  m_dataMode = true;
  m_groupRows = true;
  m_groups = std::move(rows);
  ResetRows(int(m_groups.size()));
}

void CFindResultList::ShowMessage(const QString& text) {
  m_dataMode = false;
  m_message = text;
  ResetRows(1);
}

void CFindResultList::Message(const QString& text) {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_lookUp))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, nullptr);
}

void CFindResultList::ActOn(int row) {
  // The range test has to come before the casts to size_t, where a row of -1 would turn into a
  // huge index.
  if (!m_dataMode || row < 0 || row >= RowCount()) return;
  if (m_groupRows)
    JoinGroup(m_groups[size_t(row)]);
  else
    AddContact(m_contacts[size_t(row)]);
}

// Tries three cases in order: the user's own number only gets a message, a person who is already a
// buddy gets the add dialog with a prompt, and anyone else is handed to the service as a new
// record. Without the service nothing happens.
void CFindResultList::AddContact(const FoundContact& contact) {
  const auto adder = FindService<IAddBuddyMgr>(m_lookUp);
  if (!adder) return;
  if (contact.uin == m_actions.selfUin()) {
    (void)adder->ShowMsgDlg(BStr(DOR::LoadStringW(u"IsSelf"_s)).get());
    return;
  }
  if (m_actions.relationType(contact.uin) == 1) {
    const QString prompt = u"%1 %2"_s.arg(contact.name, DOR::LoadStringW(u"IsBuddy"_s));
    (void)adder->ShowAddDlg(BStr(prompt).get(), contact.uin);
    return;
  }
  // The record carries the found fields on to the service under the same names that
  // ReadFoundContact reads, except the stock year and the CFA flag.
  const ComPtr<IBaseData> data = NewData();
  if (!data) return;
  (void)data->SetDword(u"dwUin", contact.uin);
  (void)data->SetStr(u"strUserName", BaseData::Wide(contact.name));
  (void)data->SetWord(u"wStatus", contact.status);
  (void)data->SetByte(u"cSex", contact.sex);
  (void)data->SetDword(u"dwAreaCode", contact.area);
  (void)data->SetDword(u"dwHeadIndex", contact.headIndex);
  (void)data->SetInt64(u"qwBirth", contact.birth);
  (void)adder->AddContact(data.get());
}

void CFindResultList::JoinGroup(const FoundGroup& group) {
  // An empty refusal means that the join may go ahead; otherwise its text is shown and the dialog
  // is left untouched.
  const QString refusal = JoinRefusal(group.option, m_actions.isGroupMember(group.id));
  if (!refusal.isEmpty()) return Message(refusal);
  CAddGroupDlg& dialog = *m_joinDialog;
  dialog.m_groupId = group.id;
  dialog.m_ownerUin = group.owner;
  dialog.m_ownerName = m_actions.contactName(group.owner);
  dialog.m_groupName = group.name;
  // One dialog object serves all joins. Its fields are filled before the window is made, and an
  // existing window is not created a second time.
  if (!dialog.GetSafeHwnd()) (void)dialog.ShowModeless();
}

void CFindResultList::ViewInformation(int row) {
  if (!m_dataMode || row < 0 || row >= RowCount()) return;
  const auto homedeck = FindService<IHomedeckMgr>(m_lookUp);
  if (!homedeck) return;
  if (m_groupRows) {
    const FoundGroup& group = m_groups[size_t(row)];
    (void)homedeck->ShowGroupOption(0, group.id, group.owner, group.name, group.introduction, group.option);
  } else {
    (void)homedeck->ShowContactInfo(m_contacts[size_t(row)].uin, 0);
  }
}

int CFindResultList::RowAt(POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  return HitTest(&hit);
}

LRESULT CFindResultList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_dataMode && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The base class handles the click first, so its own work on the selection is done before an
    // action opens another window.
    const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
    const int row = RowAt(point);
    if (row < 0 || row >= RowCount()) return result;
    CRect bounds;
    (void)GetItemRect(row, &bounds, LVIR_BOUNDS);
    // Makes the height relative to the row, to match the boxes in DrawItem: a click at 60 in a row
    // that starts at 53 gives 7, which lies in the band from 5 to 20 that holds name and action.
    const int y = point.y - bounds.top;
    if (message == WM_LBUTTONDBLCLK) {
      if (m_groupRows)
        ViewInformation(row);
      else
        (void)Util::Web::GotoUserPage(m_lookUp, m_contacts[size_t(row)].uin);
    } else if (point.x >= bounds.Width() - 100 && point.x < bounds.Width() - 45 && y >= 5 && y < 21) {
      // This is the box in which DrawItem puts the action text: in a row 400 wide it runs from x
      // 300 to 354. Change both together.
      ActOn(row);
    } else if ((point.x >= 5 && point.x < 160 && y >= 5 && y < 21) || (point.x < 55 && y >= 5)) {
      // Two areas lead here: the name line from x 5 to 159, and the head area, which runs from the
      // left edge to x 54 and down to the end of the row.
      ViewInformation(row);
    }
    return result;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CFindResultList::DrawItem(DRAWITEMSTRUCT* item) {
  CDC* dc = item->hDC;
  const CRect row(item->rcItem);
  const int w = row.Width();
  // The highlight needs data mode as well, so a message row stays white even when the list reports
  // it as selected.
  dc->FillSolidRect(row, (item->itemState & ODS_SELECTED) && m_dataMode ? kSelected : 0xFFFFFF);
  (void)dc->SetBkMode(TRANSPARENT);
  if (!m_dataMode) {
    (void)dc->SetTextColor(kLineColour);
    (void)dc->DrawText(m_message, Moved(CRect(60, 5, 260, 21), row.top), kLine);
    return;
  }
  const size_t index = item->itemID;
  const CRect head = Moved(CRect(5, 5, 55, 55), row.top);
  const CRect name = Moved(CRect(60, 5, 160, 21), row.top);
  const CRect action = Moved(CRect(w - 100, 5, w - 45, 21), row.top);
  const CRect second = Moved(CRect(60, 20, w - 20, 32), row.top);
  const CRect third = Moved(CRect(60, 35, w - 20, 47), row.top);
  QString title, actionText, secondLine, thirdLine;
  if (m_groupRows) {
    // An item number past the records leaves the row with only its background.
    if (index >= m_groups.size()) return;
    const FoundGroup& group = m_groups[index];
    DrawHead(m_lookUp, ContactUtil::GetGroupHeadFile(m_lookUp, group.id), dc, head);
    // Both values go into one arg call, which fills the places in a single pass. In a chain of
    // calls, a group named "%1" would have its name replaced by the number.
    title = u"%1(%2)"_s.arg(group.name, QString::number(group.id));
    actionText = u"申请加入"_s;
    secondLine = u"%1人|%2"_s.arg(group.members).arg(GroupUtil::GetGroupType(group.groupClass));
    thirdLine = group.introduction;
  } else {
    if (index >= m_contacts.size()) return;
    const FoundContact& contact = m_contacts[index];
    DrawHead(m_lookUp, ContactUtil::GetHeadFile2(m_lookUp, contact.uin, int(contact.headIndex)), dc, head);
    title = contact.name;
    actionText = u"加为好友"_s;
    secondLine = u"%1 %2岁 %3 "_s.arg(MiscUtilKernel::GetGenderText(contact.sex),
                                      QString::number(AgeInYear(contact.birth, QDate::currentDate().year())),
                                      MiscUtilKernel::GetAreaFullName(contact.area));
    thirdLine = contact.longNick;
  }
  // Other users' names and texts are drawn as plain text.
  (void)dc->SetTextColor(kNameColour);
  (void)dc->DrawText(title, name, kLine);
  (void)dc->SetTextColor(kActionColour);
  (void)dc->DrawText(actionText, action, kLine | DT_RIGHT);
  (void)dc->SetTextColor(kLineColour);
  (void)dc->DrawText(secondLine, second, kLine);
  (void)dc->DrawText(thirdLine, third, kLine);
}

}  // namespace sundrix::dialogs

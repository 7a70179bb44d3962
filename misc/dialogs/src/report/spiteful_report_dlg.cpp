/*
 * Runs one abuse report from opening to reply. Open creates the dialog on the heap and calls
 * Prepare, which loads a person's records at once or, for a group or discussion, sets up a picker
 * whose choice reaches OnMemberChosen and loads them then. Records taken in the view arrive in
 * WindowProc and are added to the evidence edit, whose text Submit sends. The answer comes back
 * through m_sink to OnReply, which closes the dialog on success. m_kind and m_id stay fixed, while
 * m_member holds the picked person.
 */
#include "report/spiteful_report_dlg.h"

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/reply_sink.h"
#include "interfaces/abuse_report.h"
#include "interfaces/contact_info.h"
#include "interfaces/homedeck.h"
#include "lookkit/drawing.h"
#include "port/ui/window_front.h"
#include "shared/base_data.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"
#include "widgetry/select_wnd.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr COLORREF kFrame = RGB(127, 157, 185);
// One pixel larger on each side than the record view at (24, 150, 471, 282), so the frame drawn by
// DrawBackImage surrounds the view and is not covered by it.
const CRect kRecordsFrame(23, 149, 472, 283);
const QString kFailed = u"提交恶意用户失败，请稍后再试!"_s;
constexpr DWORD kMemberListStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL;
constexpr DWORD kAppWindow = 0x00040000;  // WS_EX_APPWINDOW
constexpr int kMemberListHeight = 122;
// The select box's codes of message 1126: the edit lost the focus, the text became empty, a
// search among all members.
constexpr LPARAM kFocusLost = 0;
constexpr LPARAM kTextEmptied = 2;
constexpr LPARAM kSearchAll = 3;

// A null wParam becomes an empty string; otherwise it points to zero-terminated UTF-16 text, which
// is copied.
QString TextArgument(WPARAM wParam) {
  return wParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam)) : QString();
}
}  // namespace

CSpitefulReportDlg* CSpitefulReportDlg::Open(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp) {
  auto* dialog = new CSpitefulReportDlg(kind, id, parent, std::move(lookUp));
  if (parent) (void)parent->EnableWindow(FALSE);
  if (!dialog->Create(kReportTemplate, parent)) {
    if (parent) (void)parent->EnableWindow(TRUE);
    // No window exists whose end would delete the object, so it is deleted here, after the parent
    // has been enabled again. Once Create succeeds, the window's end does this and callers must
    // not delete the dialog.
    delete dialog;
    return nullptr;
  }
  // Prepare fills controls that OnInitDialog creates, so it has to follow Create. It runs before
  // the window is shown.
  dialog->Prepare();
  (void)dialog->ShowWindow(SW_SHOW);
  port::ui::BringToFront(*dialog);
  return dialog;
}

// m_records is given the member m_lookUp because the parameter has already been moved from. This
// relies on m_lookUp being declared before m_records.
CSpitefulReportDlg::CSpitefulReportDlg(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp)
    : CSelfDeletingDlg(kReportTemplate, parent),
      m_lookUp(std::move(lookUp)),
      m_kind(kind),
      m_id(id),
      m_parent(parent),
      m_sink(ReplySink::Make([this](LONG code, IBaseData*) { OnReply(code); })),
      m_records(m_lookUp) {
  m_templateSize = {500, 452};
}

CSpitefulReportDlg::~CSpitefulReportDlg() {
  // The sink's callback captures this object, and the sink is reference counted and may outlive
  // it. Detaching keeps a late reply from reaching a deleted dialog.
  m_sink->Detach();
  // The list is owned by the box's window: it goes first.
  m_memberList.reset();
  m_memberBox.reset();
}

BOOL CSpitefulReportDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  SetWindowText(u"举报"_s);
  SetCaption(u"举报"_s, FALSE);
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_reportedLabel.Create(u"被举报人:"_s, child, CRect(23, 104, 93, 118), this, kIdReportedLabel);
  (void)m_reportedName.Create(child | ES_READONLY | ES_AUTOHSCROLL, CRect(95, 104, 276, 124), this, kIdReportedName);
  (void)m_recordsLabel.Create(u"最近的聊天记录（双击一条作为证据）:"_s, child, CRect(23, 132, 253, 146), this,
                              kIdRecordsLabel);
  (void)m_records.Create(CRect(24, 150, 471, 282), this);
  (void)m_evidenceLabel.Create(u"举报证据:"_s, child, CRect(23, 290, 93, 304), this, kIdEvidenceLabel);
  (void)m_evidence.Create(child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                          CRect(23, 307, 472, 406), this, kIdEvidence);
  (void)m_submit.Create(u"提交"_s, child | WS_TABSTOP, CRect(167, 424, 237, 444), this, kIdReportSubmit);
  (void)m_cancel.Create(u"取消"_s, child | WS_TABSTOP, CRect(263, 424, 333, 444), this, kIdReportCancel);
  m_submit.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  return TRUE;
}

void CSpitefulReportDlg::Prepare() {
  (void)m_reportedName.ShowWindow(SW_HIDE);
  // Here m_id is the conversation and not a person, so no records are loaded until a member is
  // picked.
  if (m_kind == kReportGroup || m_kind == kReportDiscussion) {
    CreateMemberPicker();
    return;
  }
  if (m_kind != kReportBuddy && m_kind != kReportTempUser) return;
  ComPtr<IBaseData> info;
  if (const auto contacts = FindService<IContactInfoCore>(m_lookUp))
    (void)contacts->GetContactInfo(m_id, 1, info.Put());
  QString name = ReadStr(info.get(), u"strName");
  // A contact without a known name is shown by number: 12345 reads "12345 (12345)".
  if (name.isEmpty()) name = QString::number(m_id);
  // Both values go into one arg call, so a "%2" inside a person's name is not taken for a place
  // holder.
  m_reportedName.SetWindowText(u"%1 (%2)"_s.arg(name, QString::number(m_id)));
  (void)m_reportedName.ShowWindow(SW_SHOW);
  if (m_id == 0) return;
  m_evidence.SetWindowText(QString());
  m_records.LoadRecords(m_kind, m_id, 0);
}

// The picker takes the place of the hidden name edit, whose rectangle is converted from screen to
// dialog coordinates. If the box cannot be created, m_member stays 0.
void CSpitefulReportDlg::CreateMemberPicker() {
  CRect place;
  m_reportedName.GetWindowRect(&place);
  ScreenToClient(&place);
  auto box = std::make_unique<CSelectWnd>();
  if (!box->Create(this, place, kIdReportedMember, WndType_DropDown)) return;
  box->SetPromptStr(QString());
  auto list = std::make_unique<CSearchList>();
  // The list is a popup of its own, marked as a tool window to keep it off the taskbar. If it
  // cannot be created the box is still shown, and the list's users check for null.
  if (list->CreateEx(0, u"FriendSearchListClass"_s, u"FriendSearchList"_s, kMemberListStyle, CRect(), box.get(), 0)) {
    list->SetMsgWnd(m_hWnd);
    box->SetMsgWnd(list->m_hWnd);
    (void)list->ModifyStyleEx(kAppWindow, WS_EX_TOOLWINDOW);
    m_memberList = std::move(list);
  }
  (void)box->ShowWindow(SW_SHOW);
  m_memberBox = std::move(box);
}

void CSpitefulReportDlg::HideMemberList() {
  if (m_memberList && m_memberList->GetSafeHwnd()) (void)m_memberList->ShowWindow(SW_HIDE);
}

void CSpitefulReportDlg::OnMemberText(const QString& text, LPARAM code) {
  if (!m_memberList || !m_memberList->GetSafeHwnd()) return;
  if (code == kFocusLost) {
    // Focus that moved to the list, the box or a child of the box is still within the picker.
    // Hiding the list then would take it away under the user's click.
    const CWnd* focus = GetFocus();
    const bool inPicker =
        focus && (focus == m_memberList.get() || focus == m_memberBox.get() || m_memberBox->IsChild(focus));
    if (!inPicker) HideMemberList();
    return;
  }
  if (code == kTextEmptied) {
    HideMemberList();
    return;
  }
  CRect box;
  m_memberBox->GetWindowRect(&box);
  // Screen coordinates, as the list is a popup. A box at (195, 204, 376, 224) puts the list at
  // (194, 228, 376, 350).
  const CRect place(box.left - 1, box.bottom + 4, box.right, box.bottom + 4 + kMemberListHeight);
  m_memberList->MoveWindow(place, TRUE);
  m_memberList->SearchContactInGroup(m_id, text, code == kSearchAll, m_kind == kReportGroup);
  // The height is read back after the search and kept, while position and width are set again from
  // place. SWP_NOACTIVATE leaves the focus in the edit, so typing can go on.
  CRect sized;
  m_memberList->GetWindowRect(&sized);
  (void)m_memberList->SetWindowPos(static_cast<const CWnd*>(nullptr), place.left, place.top, place.Width(),
                                   sized.Height(), SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CSpitefulReportDlg::OnMemberChosen(const QString& name, DWORD uin) {
  if (m_memberBox) m_memberBox->SetWindowTextW(name);
  HideMemberList();
  // A uin of 0 means no member: Submit then sends nothing, and the evidence and the page stay as
  // they are.
  m_member = uin;
  if (uin == 0) return;
  // Evidence collected so far belongs to the person picked before, so it is cleared before the new
  // records load.
  m_evidence.SetWindowText(QString());
  m_records.LoadRecords(m_kind, uin, m_id);
}

BOOL CSpitefulReportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdReportSubmit) {
    Submit();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdReportCancel) {
    close();
    return TRUE;
  }
  return CSelfDeletingDlg::OnCommand(wParam, lParam);
}

LRESULT CSpitefulReportDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_REPORT_RECORD_TAKEN) {
    // The text belongs to the sender and is valid only during this call, so it is appended to the
    // edit at once.
    if (const auto* text = reinterpret_cast<const QString*>(wParam))
      m_evidence.SetWindowText(m_evidence.GetWindowText() + *text);
    return 0;
  }
  switch (message) {
    case widgetry::kMsgSelectSearch:
      OnMemberText(TextArgument(wParam), lParam);
      return 0;
    case widgetry::kMsgPickMember:
      OnMemberChosen(TextArgument(wParam), DWORD(lParam));
      return 0;
    // The popup list does not move along with the dialog, so it is hidden before a drag by the
    // title bar can start. The message still goes on to the base class.
    case WM_NCLBUTTONDOWN:
      HideMemberList();
      break;
    default:
      break;
  }
  return CSelfDeletingDlg::WindowProc(message, wParam, lParam);
}

void CSpitefulReportDlg::DrawBackImage(CDC* dc, CRect rect) {
  CSelfDeletingDlg::DrawBackImage(dc, rect);
  DrawPicture(lookkit::SkinPath(u"Chat\\report_prompt.bmp"_s), dc, 2, 30, 496, 59);
  CBrush frame(kFrame);
  dc->FrameRect(kRecordsFrame, &frame);
  if (!m_memberBox || !m_memberBox->GetSafeHwnd()) return;
  CRect box;
  m_memberBox->GetWindowRect(&box);
  ScreenToClient(&box);
  // The outline lies one pixel outside the box: (95, 104, 276, 124) is framed as (94, 103, 277,
  // 125).
  box.InflateRect(1, 1);
  CBrush face(GetSysColor(COLOR_BTNFACE));
  dc->FrameRect(box, &face);
}

void CSpitefulReportDlg::Submit() {
  // The flag is set once Report has been called, whatever it returned. The failure text may then
  // stand in the evidence edit, and this check keeps it from being sent as evidence.
  if (m_submitted) return;
  const QString evidence = m_evidence.GetWindowText();
  const auto homedeck = FindService<IHomedeckMgr>(m_lookUp);
  if (evidence.isEmpty()) {
    if (homedeck) (void)homedeck->ShowMessageBox(u"提示"_s, u"请选择举报证据"_s, homedeck::kBoxOk, this);
    return;
  }
  // For group 500 with member 77 the report carries uin 77 and dwGroupID 500; for buddy 77 it
  // carries uin 77 and dwGroupID 0.
  const bool inConversation = m_kind == kReportGroup || m_kind == kReportDiscussion;
  const DWORD reported = inConversation ? m_member : m_id;
  if (reported == 0) return;
  const auto reports = FindService<ISpitefulReportMgr>(m_lookUp);
  const ComPtr<IBaseData> report = NewData();
  // Nothing has been sent yet, so m_submitted stays false and the user can press the button again.
  if (!reports || !report) return;
  (void)report->SetDword(u"uin", reported);
  (void)report->SetByte(u"cType", m_kind);
  (void)report->SetDword(u"dwGroupID", inConversation ? m_id : 0);
  (void)report->SetStr(u"content", BaseData::Wide(evidence));
  if (FAILED(reports->Report(reported, report.get(), m_sink->Unkeyed()))) {
    m_evidence.SetWindowText(kFailed);
  }
  m_submitted = true;
}

void CSpitefulReportDlg::OnReply(LONG code) {
  if (!GetSafeHwnd()) return;
  if (code == CallbackResult::Success)
    close();
  else
    m_evidence.SetWindowText(kFailed);
}

// The order matters: the sink is detached first so that no reply arrives during teardown, and the
// parent is enabled before the window goes, since Windows would otherwise activate some other
// window in place of the disabled parent.
void CSpitefulReportDlg::close() {
  m_sink->Detach();
  if (m_parent && m_parent->GetSafeHwnd()) (void)m_parent->EnableWindow(TRUE);
  // The window's end deletes this object: nothing of it may be touched afterwards.
  DestroyWindow();
}

}  // namespace sundrix::dialogs

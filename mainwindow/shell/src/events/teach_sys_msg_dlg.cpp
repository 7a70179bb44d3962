/*
 * Shows who started a lesson in which group, and joins it on OK. SetNotice turns the notice into
 * two stored lines, and ShowLines copies them to the controls, either from OnInitDialog or at once
 * for an open dialog. TeachNotice wraps the dialog behind the LectureNotice interface, so its
 * users need not know the dialog class.
 */
#include "events/teach_sys_msg_dlg.h"

#include "interfaces/chat_session.h"
#include "manager/dialog_templates.h"
#include "manager/shell_hosts.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kBackground = RGB(255, 255, 255);

}  // namespace

CDlgTeachSysMsg::CDlgTeachSysMsg(std::unique_ptr<homedeck::events::EventCore> core, CWnd* parent)
    : CCommonDlg(homedeck::templates::kLectureNotice, parent), m_core(std::move(core)) {
  m_templateSize = {320, 150};
}

CDlgTeachSysMsg::~CDlgTeachSysMsg() = default;

// A null notice keeps the former teacher and group but empties the topic, since only the board
// name is local. Before the window exists `update` can stay false, because OnInitDialog shows the
// stored lines.
void CDlgTeachSysMsg::SetNotice(IBaseData* notice, BOOL update) {
  QString board;
  if (notice) {
    (void)BaseData::GetStr(notice, u"strRoomBoard", board);
    (void)notice->GetDword(u"dwTeacherUin", &m_dwTeacher);
    (void)notice->GetDword(u"dwGroupId", &m_dwGroupId);
  }
  // Names come from outside: they are joined as plain text, never used as a format.
  const QString group = m_core->GroupName(m_dwGroupId);
  const QString teacher = m_core->ContactName(m_dwTeacher);
  // Group "Math" and teacher "Ann" give "群(Math)的 Ann 发起讲课".
  m_strTitle = u"群("_s + group + u")的 "_s + teacher + u" 发起讲课"_s;
  m_strTopic = u"课堂主题: "_s + board;
  if (update) ShowLines();
}

void CDlgTeachSysMsg::ShowLines() {
  if (CWnd* title = GetDlgItem(homedeck::events::kIdTeachTitle)) title->SetWindowText(m_strTitle);
  if (CWnd* topic = GetDlgItem(homedeck::events::kIdTeachTopic)) topic->SetWindowText(m_strTopic);
}

BOOL CDlgTeachSysMsg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetCaption(u"课堂发起通知"_s, FALSE);
  CRect client;
  GetClientRect(&client);
  // Both texts are created empty; ShowLines fills them at the end, when the controls exist.
  m_title.Create({}, WS_CHILD | WS_VISIBLE, CRect(20, 40, client.right - 20, 60), this,
                 homedeck::events::kIdTeachTitle);
  m_topic.Create({}, WS_CHILD | WS_VISIBLE, CRect(20, 68, client.right - 20, 88), this,
                 homedeck::events::kIdTeachTopic);
  m_title.SetDefaultBrush(kBackground);
  m_topic.SetDefaultBrush(kBackground);
  m_btnCancel.Create(u"取消"_s, WS_CHILD | WS_VISIBLE, CRect(0, 0, 70, 24), this, IDCANCEL);
  m_btnOk.Create(u"确定"_s, WS_CHILD | WS_VISIBLE, CRect(0, 0, 70, 24), this, IDOK);
  m_btnOk.SetDefaultBitmaps();
  m_btnCancel.SetDefaultBitmaps();
  // Placed after the pictures, which size a button to its image.
  const int cancelLeft = client.right - 77;
  const int top = client.bottom - 29;
  // In a client area of 320 by 150, Cancel lands at 243, 121 and OK at 169, 121, which leaves 4
  // pixels between them and 7 to the right edge.
  m_btnCancel.MoveWindow(cancelLeft, top, 70, 24);
  m_btnOk.MoveWindow(cancelLeft - 74, top, 70, 24);
  ShowLines();
  return TRUE;
}

void CDlgTeachSysMsg::OnOK() {
  const ComPtr<IChatSessionMgr> sessions = m_core->Service<IChatSessionMgr>();
  // Without the session service the dialog stays open, as EndDialog is not reached.
  if (!sessions) return;
  ComPtr<IChatSession> session;
  (void)sessions->OpenSession(m_dwGroupId, kChatSessionGroup, nullptr, session.Put());
  // The lesson is joined through the session just opened; if none came back, the dialog still
  // closes with IDOK.
  if (session) (void)session->DoAction(kChatActionJoinLesson, nullptr);
  EndDialog(IDOK);
}

namespace homedeck::events {

namespace {

class TeachNotice final : public LectureNotice {
 public:
  TeachNotice(std::unique_ptr<EventCore> core, CWnd* parent) : m_dialog(std::move(core), parent) {}

  // Null until the dialog has a window, so callers can use it to test whether the notice is open.
  CWnd* Window() override { return m_dialog.GetSafeHwnd() ? &m_dialog : nullptr; }
  void SetData(IBaseData* data, bool update) override { m_dialog.SetNotice(data, update ? TRUE : FALSE); }
  INT_PTR RunModal() override { return *m_dialog.DoModal(); }
  void Cancel() override { m_dialog.EndDialog(IDCANCEL); }
  void CleanUp() override {
    // Makes the call harmless when no window was created or it is already gone.
    if (m_dialog.GetSafeHwnd()) m_dialog.DestroyWindow();
  }

 private:
  CDlgTeachSysMsg m_dialog;
};

}  // namespace

std::unique_ptr<LectureNotice> NewTeachNotice(std::unique_ptr<EventCore> core, CWnd* parent) {
  return std::make_unique<TeachNotice>(std::move(core), parent);
}

// Supplies the platform's core; the other overload lets the caller hand over its own, which the
// dialog then owns.
std::unique_ptr<LectureNotice> NewTeachNotice(CWnd* parent) { return NewTeachNotice(NewPlatformEventCore(), parent); }

}  // namespace homedeck::events

#include "report/spiteful_report_dlg.h"

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/reply_sink.h"
#include "interfaces/abuse_report.h"
#include "interfaces/contact_info.h"
#include "interfaces/homedeck.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr COLORREF kFrame = RGB(127, 157, 185);
const CRect kRecordsFrame(23, 149, 472, 283);
const QString kFailed = u"提交恶意用户失败，请稍后再试!"_s;
}  // namespace

CSpitefulReportDlg* CSpitefulReportDlg::Open(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp) {
  auto* dialog = new CSpitefulReportDlg(kind, id, parent, std::move(lookUp));
  if (parent) (void)parent->EnableWindow(FALSE);
  if (!dialog->Create(kReportTemplate, parent)) {
    if (parent) (void)parent->EnableWindow(TRUE);
    delete dialog;
    return nullptr;
  }
  dialog->prepare();
  (void)dialog->ShowWindow(SW_SHOW);
  BringToFront(*dialog);
  return dialog;
}

CSpitefulReportDlg::CSpitefulReportDlg(BYTE kind, DWORD id, CWnd* parent, ServiceSource lookUp)
    : CSelfDeletingDlg(kReportTemplate, parent),
      m_lookUp(std::move(lookUp)),
      m_kind(kind),
      m_id(id),
      m_parent(parent),
      m_sink(ReplySink::create([this](LONG code, IBaseData*) { onReply(code); })),
      m_records(m_lookUp) {
  m_templateSize = {500, 452};
}

CSpitefulReportDlg::~CSpitefulReportDlg() { m_sink->Detach(); }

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
  (void)m_evidence.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(23, 307, 472, 406), this, kIdEvidence);
  (void)m_submit.Create(u"提交"_s, child | WS_TABSTOP, CRect(167, 424, 237, 444), this, kIdReportSubmit);
  (void)m_cancel.Create(u"取消"_s, child | WS_TABSTOP, CRect(263, 424, 333, 444), this, kIdReportCancel);
  m_submit.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  return TRUE;
}

void CSpitefulReportDlg::prepare() {
  (void)m_reportedName.ShowWindow(SW_HIDE);
  if (m_kind != kReportBuddy && m_kind != kReportTempUser) return;
  ComPtr<IBaseData> info;
  if (const auto contacts = FindService<IContactInfoCore>(m_lookUp))
    (void)contacts->GetContactInfo(m_id, 1, info.put());
  QString name = ReadStr(info.get(), u"strName");
  if (name.isEmpty()) name = QString::number(m_id);
  m_reportedName.SetWindowText(u"%1 (%2)"_s.arg(name).arg(m_id));
  (void)m_reportedName.ShowWindow(SW_SHOW);
  if (m_id == 0) return;
  m_evidence.SetWindowText(QString());
  m_records.LoadRecords(m_kind, m_id, 0);
}

BOOL CSpitefulReportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdReportSubmit) {
    submit();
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
    if (const auto* text = reinterpret_cast<const QString*>(wParam))
      m_evidence.SetWindowText(m_evidence.GetWindowText() + *text);
    return 0;
  }
  return CSelfDeletingDlg::WindowProc(message, wParam, lParam);
}

void CSpitefulReportDlg::DrawBackImage(CDC* dc, CRect rect) {
  CSelfDeletingDlg::DrawBackImage(dc, rect);
  DrawPicture(lookkit::SkinPath(u"Chat\\report_prompt.bmp"_s), dc, 2, 30, 496, 59);
  CBrush frame(kFrame);
  dc->FrameRect(kRecordsFrame, &frame);
}

void CSpitefulReportDlg::submit() {
  if (m_submitted) return;
  const QString evidence = m_evidence.GetWindowText();
  const auto homedeck = FindService<IHomedeckMgr>(m_lookUp);
  if (evidence.isEmpty()) {
    if (homedeck) (void)homedeck->ShowMessageBox(u"提示"_s, u"请选择举报证据"_s, homedeck::kBoxOk, this);
    return;
  }
  const bool inConversation = m_kind == kReportGroup || m_kind == kReportDiscussion;
  const DWORD reported = inConversation ? m_member : m_id;
  if (reported == 0) return;
  const auto reports = FindService<ISpitefulReportMgr>(m_lookUp);
  const ComPtr<IBaseData> report = NewData();
  if (!reports || !report) return;
  (void)report->SetDword(u"uin", reported);
  (void)report->SetByte(u"cType", m_kind);
  (void)report->SetDword(u"dwGroupID", inConversation ? m_id : 0);
  (void)report->SetStr(u"content", BaseData::Wide(evidence));
  if (FAILED(reports->Report(reported, report.get(), m_sink->unkeyed()))) {
    m_evidence.SetWindowText(kFailed);
  }
  m_submitted = true;
}

void CSpitefulReportDlg::onReply(LONG code) {
  if (!GetSafeHwnd()) return;
  if (code == CallbackResult::Success)
    close();
  else
    m_evidence.SetWindowText(kFailed);
}

void CSpitefulReportDlg::close() {
  m_sink->Detach();
  if (m_parent && m_parent->GetSafeHwnd()) (void)m_parent->EnableWindow(TRUE);
  // The window's end deletes this object: nothing of it may be touched afterwards.
  DestroyWindow();
}

}  // namespace sundrix::dialogs

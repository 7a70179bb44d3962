/*
 * Loads a contact's remark into an edit and uploads the edited text, staying open until the answer
 * arrives. OnOK only starts the upload; the sink passes the answer to OnUploadRemarkResult, which
 * closes the dialog or reports the failure. The same object serves modal and modeless runs, and
 * m_nModal decides how it closes, so it must match the way the dialog was opened.
 */
#include "dialogs/remark_dlg.h"

#include "dialogs/dialog_buttons.h"
#include "dialogs/message_dlg.h"
#include "interfaces/contact_remark.h"
#include "manager/dialog_templates.h"
#include "manager/window_front.h"
#include "port/messages.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;

namespace homedeck::dialogs {

// The upload's call-back: hands the answer to the dialog while it is still the owner; a
// dialog that has gone detached it, so a late answer reaches nobody.
class RemarkResultSink final : public ComObject<RemarkResultSink, SingleThreadCount, IKeyedCallbackSink2> {
 public:
  explicit RemarkResultSink(CDlgReMark* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    if (m_owner) (void)m_owner->OnUploadRemarkResult(code, key, data);
    return S_OK;
  }

 private:
  // A plain pointer that keeps nothing alive; the dialog clears it through Detach before it goes.
  CDlgReMark* m_owner;
  ~RemarkResultSink() = default;
};

}  // namespace homedeck::dialogs

CDlgReMark::CDlgReMark(std::shared_ptr<dlg::DialogServices> services)
    : CCommonDlg(homedeck::templates::kRemark, nullptr),
      m_services(std::move(services)),
      m_sink(dlg::RemarkResultSink::Make(this)) {
  m_templateSize = {260, 120};
}

CDlgReMark::~CDlgReMark() {
  // Releasing our reference is not enough, because the service may still hold the sink for an
  // upload under way. Detaching first makes a later answer do nothing.
  m_sink->Detach();
  m_sink = {};
  if (m_hWnd) DestroyWindow();
}

void CDlgReMark::ShowModeless(DWORD uin) {
  // Compared before the member is overwritten, since afterwards the two would always be equal.
  const bool otherContact = uin != m_dwUin;
  m_dwUin = uin;
  m_nModal = 0;
  // A new window loads the remark in OnInitDialog, so no separate load is needed. An open window
  // for the same contact is not reloaded, which keeps text the user is still typing.
  if (!m_hWnd) {
    if (!Create(homedeck::templates::kRemark, nullptr)) return;
  } else if (otherContact) {
    LoadRemark();
  }
  (void)ShowWindow(SW_SHOW);
  homedeck::BringToForeground(this);
}

BOOL CDlgReMark::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  dlg::MakeOkCancel(*this, m_ok, m_cancel);
  (void)m_edit.Create(child | ES_AUTOHSCROLL, CRect(20, 50, 240, 72), this, dlg::kIdRemarkEdit);
  m_edit.SetLimitText(dlg::kRemarkLimit);
  LoadRemark();
  (void)m_edit.SetFocus();
  SetWindowText(u"修改备注"_s);
  SetCaption(u"修改备注"_s, FALSE);
  return TRUE;
}

void CDlgReMark::LoadRemark() {
  // Cleared first, so a missing service or a failed lookup shows an empty edit and not the
  // previous contact's remark.
  m_strRemark.clear();
  if (const ComPtr<IContactRemarkMgr> remarks = m_services->Remarks()) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(remarks->GetRemarkInfo(m_dwUin, record.Put())) && record)
      (void)BaseData::GetStr(record.get(), u"strRemark", m_strRemark);
  }
  // The member is filled even when there is no window yet; the edit is updated only once it
  // exists.
  if (m_edit.GetSafeHwnd()) m_edit.SetWindowText(m_strRemark);
}

void CDlgReMark::OnOK() {
  const ComPtr<IContactRemarkMgr> remarks = m_services->Remarks();
  // This and the later early returns leave the dialog open with the typed text and show no box.
  if (!remarks) return;
  ComPtr<IBaseData> info;
  if (!BaseData::CreateData(info.Put()) || !info) return;
  // Sent as typed: an empty remark clears the stored one.
  const QString text = m_edit.GetWindowText();
  if (FAILED(info->SetStr(u"strRemark", BaseData::Wide(text)))) return;
  (void)remarks->UploadRemarkInfo(m_dwUin, info.get(), static_cast<IKeyedCallbackSink2*>(m_sink.get()));
}

LRESULT CDlgReMark::OnUploadRemarkResult(LONG code, DWORD, IBaseData*) {
  // The box shown for other codes leaves the edit untouched, so the user can press OK again.
  if (code == CallbackResult::Success) {
    close(IDOK);
    return 0;
  }
  CMessageDlg box(this, m_services);
  box.SetContent(u"提示"_s, u"修改备注姓名失败!"_s, dlg::kKindOk, 0);
  (void)m_services->RunModal(box);
  return 0;
}

void CDlgReMark::OnCancel() { close(IDCANCEL); }

void CDlgReMark::close(int result) {
  // A modal run ends its loop with the result. A modeless one has no loop to receive it, so the
  // result is dropped and the window destroyed; the object stays, and the next ShowModeless
  // creates a new window.
  if (m_nModal)
    EndDialog(result);
  else if (m_hWnd)
    DestroyWindow();
}

LRESULT CDlgReMark::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A modeless window is destroyed here directly, and a modal one leaves the message to the base.
  if (message == WM_CLOSE && !m_nModal) {
    DestroyWindow();
    return 0;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

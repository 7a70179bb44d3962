/*
 * Lays out a name field and two buttons in code, sends the typed name to the contact folder
 * service, and lets the service's reply decide when the modal loop ends. OnOK only starts the
 * request; OnReply, reached through the ReplySink, closes the dialog on success or shows a message
 * and leaves it open for another try. The destructor cuts the sink off before anything else goes.
 */
#include "addbuddy/new_folder_dlg.h"

#include "addbuddy/reply_sink.h"
#include "interfaces/contact_folders.h"
#include "interfaces/homedeck.h"
#include "port/bstr.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// The folder service's answer when the folder count has reached its maximum.
constexpr HRESULT kFoldersFull = HResult(0xE0630001);
}  // namespace

CCreateNewGroup::CCreateNewGroup(ServiceSource lookUp, CWnd* parent)
    : CDialog(kNewFolderTemplate, parent),
      m_lookUp(std::move(lookUp)),
      m_sink(ReplySink::Make([this](LONG code, IBaseData*) { OnReply(code); })) {
  m_templateSize = {260, 110};
}

CCreateNewGroup::~CCreateNewGroup() {
  // The sink is reference counted and may outlive this dialog, while its handler holds a bare
  // `this`.
  m_sink->Detach();
  if (m_hWnd) DestroyWindow();
}

BOOL CCreateNewGroup::OnInitDialog() {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_name.Create(child | ES_AUTOHSCROLL, CRect(20, 24, 240, 46), this, kIdNewFolderName);
  CRect client;
  GetClientRect(&client);
  const CRect cancel(client.right - 100, client.bottom - 35, client.right - 10, client.bottom - 5);
  (void)m_cancel.Create(u"取消"_s, child, cancel, this, IDCANCEL);
  (void)m_ok.Create(u"确定"_s, child, CRect(cancel.left - 100, cancel.top, cancel.right - 100, cancel.bottom), this,
                    IDOK);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  SetWindowText(u"新建分组"_s);
  (void)m_name.SetFocus();
  // FALSE keeps the focus just given to the name field; TRUE would let the dialog manager choose
  // the first control.
  return FALSE;
}

// CDialog::OnOK is not called, since that would close the dialog before the folder exists.
void CCreateNewGroup::OnOK() {
  const auto folders = FindService<IContactFolderMgr>(m_lookUp);
  if (!folders) return;
  const BStr name(m_name.GetWindowText());
  if (folders->AddFolder(name.get(), m_sink->Unkeyed()) == kFoldersFull) Tell(u"分组已满!"_s);
}

void CCreateNewGroup::OnReply(LONG code) {
  if (!m_hWnd) return;
  if (code == CallbackResult::Success)
    EndDialog(IDOK);
  else
    Tell(u"添加失败!"_s);
}

void CCreateNewGroup::Tell(const QString& text) {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_lookUp))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, this);
}

void RunNewFolderDialog(const ServiceSource& lookUp, CWnd* parent) {
  CCreateNewGroup dialog(lookUp, parent);
  (void)dialog.DoModal();
}

}  // namespace sundrix::dialogs

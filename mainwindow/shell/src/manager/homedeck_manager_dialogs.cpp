// CHomedeckMgr: the dialogs and message boxes it opens for the other modules, one per key
// where a key is given.
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "manager/homedeck_manager.h"
#include "manager/window_front.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace homedeck {

namespace {

// Folds a modal result into yes or no: IDOK and IDYES count as consent, while IDNO, IDCANCEL and
// every other code count as refusal.
bool Confirmed(INT_PTR result) { return result == IDOK || result == IDYES; }

void ShowInFront(CWnd* window) {
  if (!window) return;
  (void)window->ShowWindow(SW_SHOW);
  BringToForeground(window);
  BringToTop(window);
}

}  // namespace

BYTE CHomedeckMgr::groupMemberFlag(DWORD group) const {
  // Walks from the service to the group object to its info record. The || chain stops at the first
  // failure, so no pointer is used before it has been checked. A result of 0 can therefore mean a
  // stored 0 or a failed step.
  const auto groups = service<IGroupMgr>();
  ComPtr<IGroup> object;
  ComPtr<IBaseData> info;
  BYTE flag = 0;
  if (!groups || FAILED(groups->GetGroup(group, object.put())) || !object || FAILED(object->GetInfo(info.put())) ||
      !info || FAILED(info->GetByte(u"btGroupMemberFlg", &flag)))
    return 0;
  return flag;
}

HRESULT CHomedeckMgr::ShowContactInfo(DWORD uin, LONG mode) {
  // One dialog per Uin: a repeated request only brings the open one back, and its mode is ignored.
  if (const auto open = m_contactInfo.find(uin); open != m_contactInfo.end()) {
    Restore(open->second);
    BringToForeground(open->second);
    return S_OK;
  }
  CWnd* dialog = m_dialogs->NewContactInfo(uin, mode);
  if (!dialog) return S_OK;
  ShowInFront(dialog);
  // The map holds a plain pointer to a dialog that deletes itself, so the entry must be gone by
  // then; otherwise the next request for this Uin would use a dead window.
  m_contactInfo[uin] = dialog;
  return S_OK;
}

HRESULT CHomedeckMgr::ForgetContactInfo(DWORD uin) {
  // Drops only the entry and never deletes the dialog; a Uin that has no entry is harmless.
  m_contactInfo.erase(uin);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowGroupOption(LONG page, DWORD group, DWORD owner, const QString& name,
                                      const QString& introduction, DWORD option) {
  // For a group that is already open only the page is applied; the owner, name, introduction and
  // option of this call are dropped.
  if (const auto open = m_groupOptions.find(group); open != m_groupOptions.end()) {
    open->second->SelectPage(page);
    Restore(open->second->Window());
    BringToTop(open->second->Window());
    return S_OK;
  }
  GroupOptionDialog* dialog = m_dialogs->NewGroupOption(group);
  if (!dialog) return S_OK;
  const BYTE memberFlag = groupMemberFlag(group);
  // Entered before the dialog is filled and shown, so a request for the same group arriving
  // meanwhile finds this dialog instead of making a second one.
  m_groupOptions[group] = dialog;
  // Only the value 1 takes the member path. A 0, which also covers an unreadable record, and any
  // other value fill the dialog from the arguments passed in.
  if (memberFlag == 1)
    dialog->OpenOnPage(page);
  else
    dialog->InitFromRequest(page, group, owner, name, introduction, option);
  if (CWnd* window = dialog->Window()) {
    (void)window->ShowWindow(SW_SHOW);
    (void)window->SetFocus();
  }
  return S_OK;
}

HRESULT CHomedeckMgr::ForgetGroupOption(DWORD group) {
  m_groupOptions.erase(group);
  return S_OK;
}

HRESULT CHomedeckMgr::OpenMessageRecord(HWND parent, DWORD peer, const QString& key, HWND* out, DWORD kind, DWORD link,
                                        DWORD, DWORD) {
  const HWND record = m_dialogs->OpenMessageRecord(parent, peer, key, LONG(kind), link ? TRUE : FALSE);
  // Written on failure too, so the caller's handle is then null rather than stale.
  if (out) *out = record;
  return record ? S_OK : E_FAIL;
}

HRESULT CHomedeckMgr::ShowRemark(DWORD uin) {
  m_dialogs->ShowRemark(uin);
  return S_OK;
}

HRESULT CHomedeckMgr::PickForGroup(LONG number, CWnd* parent) {
  const ComPtr<CHomedeckMgr> alive(this);  // the modal run may outlast the caller's reference
  (void)m_dialogs->RunPicker(1, number, nullptr, parent);
  // A cancelled picker also ends here, so S_OK says only that the picker was asked for, not that
  // anyone was chosen.
  return S_OK;
}

HRESULT CHomedeckMgr::PickForDiscussion(IBaseArray* preset, LONG number, CWnd* parent) {
  const ComPtr<CHomedeckMgr> alive(this);
  (void)m_dialogs->RunPicker(2, number, preset, parent);
  return S_OK;
}

HRESULT CHomedeckMgr::PickContactsModal(IBaseArray* preset) {
  const ComPtr<CHomedeckMgr> alive(this);
  (void)m_dialogs->RunPicker(0, 0, preset, nullptr);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) {
  const ComPtr<CHomedeckMgr> alive(this);
  // E_FAIL is also the ordinary negative answer: with a yes/no box, Yes gives S_OK, while No or
  // closing the box gives E_FAIL.
  return Confirmed(m_dialogs->RunMessageBox(caption, text, kind, parent)) ? S_OK : E_FAIL;
}

HRESULT CHomedeckMgr::InputBox(const QString& caption, const QString& text, QString* result, LONG kind) {
  const ComPtr<CHomedeckMgr> alive(this);
  // Typed text lands in a local first, so the caller's string stays untouched unless the box is
  // confirmed.
  QString typed;
  if (!Confirmed(m_dialogs->RunInputBox(caption, text, kind, &typed))) return E_FAIL;
  if (result) *result = typed;
  return S_OK;
}

HRESULT CHomedeckMgr::PopupNotice(const QString& caption, const QString& text, const QString& third, LONG kind) {
  m_dialogs->PopupNotice(caption, text, third, kind);
  return S_OK;
}

HRESULT CHomedeckMgr::SetActiveClassroom(void* classroom) {
  // Stored as an opaque pointer and never released here; passing null clears it, which S_FALSE
  // reports.
  m_activeClassroom = classroom;
  return classroom ? S_OK : S_FALSE;
}

void* CHomedeckMgr::GetActiveClassroom() { return m_activeClassroom; }

HRESULT CHomedeckMgr::ShowQuestionDialog(LONG kind, BYTE value, DWORD_PTR owner) {
  CWnd* window = nullptr;
  if (kind == 0) {
    // The old dialog is destroyed before its successor is made; a plain assignment would build the
    // new one while the old still existed.
    m_questionDialog.reset();
    m_questionDialog = m_dialogs->NewQuestionDialog(owner);
    window = m_questionDialog.get();
    if (window) (void)window->ShowWindow(SW_SHOW);
  } else if (kind == 1) {
    // Unlike kind 0, an existing centre is kept, so value and owner count only for the call that
    // creates it.
    if (!m_questionCentre) {
      m_questionCentre = m_dialogs->NewQuestionCentre(value, owner);
      if (m_questionCentre && (window = m_questionCentre->Window())) (void)window->ShowWindow(SW_SHOW);
    } else if ((window = m_questionCentre->Window())) {
      (void)window->ShowWindow(SW_SHOWNOACTIVATE);
    }
  } else {
    return S_OK;
  }
  BringToForeground(window);
  BringToTop(window);
  return S_OK;
}

HRESULT CHomedeckMgr::CloseQuestionDialog(LONG kind) {
  if (kind == 0)
    m_questionDialog.reset();
  else if (kind == 1)
    m_questionCentre.reset();
  return S_OK;
}

// Tests for the object, not its window: the answer stays 1 until CloseQuestionDialog is called
// with kind 1.
LONG CHomedeckMgr::IsQuestionCentreOpen() { return m_questionCentre ? 1 : 0; }

HRESULT CHomedeckMgr::AddQuestionRecord(IBaseData* question) {
  if (m_questionCentre && m_questionCentre->Window()) m_questionCentre->AddQuestion(question);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowLectureNotice(DWORD key, IBaseData* data, CWnd* parent) {
  // S_FALSE covers a refused argument, a notice already open, a failed creation and a declined
  // notice; only a confirmed modal run gives S_OK.
  if (key == 0 || !data) return S_FALSE;
  if (const auto open = m_lectureNotices.find(key); open != m_lectureNotices.end()) {
    open->second->SetData(data, true);
    Restore(open->second->Window());
    BringToForeground(open->second->Window());
    return S_FALSE;
  }
  const ComPtr<CHomedeckMgr> alive(this);
  std::unique_ptr<LectureNotice> made = m_dialogs->NewLectureNotice(parent);
  if (!made) return S_FALSE;
  // Ownership moves into the map before the modal run, so calls made during the run can find the
  // notice by its key; this plain pointer stays usable because the map keeps the object.
  LectureNotice* notice = made.get();
  notice->SetData(data, false);
  m_lectureNotices[key] = std::move(made);
  // The result is taken before the close call below, which can destroy the notice.
  const HRESULT answer = Confirmed(notice->RunModal()) ? S_OK : S_FALSE;
  (void)static_cast<IHomedeckMgr*>(this)->CloseLectureNotice(key);
  return answer;
}

HRESULT CHomedeckMgr::CloseLectureNotice(DWORD key) {
  const auto open = m_lectureNotices.find(key);
  if (open == m_lectureNotices.end()) return S_OK;
  // Closing takes two passes. While the window exists, erasing the entry would destroy an object
  // whose RunModal is still on the stack, so the first pass only cancels. Once the window is gone,
  // the second pass cleans up and erases.
  LectureNotice* notice = open->second.get();
  if (notice->Window()) {
    // Ends the modal run of ShowLectureNotice, which then calls this operation again.
    notice->Cancel();
    return S_OK;
  }
  notice->CleanUp();
  m_lectureNotices.erase(open);
  return S_OK;
}

HRESULT CHomedeckMgr::ShowGroupHall() {
  m_groupHall.reset();
  CWnd* main = mainWindow();
  m_groupHall = m_dialogs->NewGroupHall(main ? main->GetSafeHwnd() : nullptr);
  // On failure the caller gets the message box's own answer, so S_OK can also mean that the user
  // confirmed the notice instead of seeing the hall.
  if (!m_groupHall)
    return ShowMessageBox(QStringLiteral("提示"), QStringLiteral("群分类页面暂时无法打开"), kBoxOk, main);
  ShowInFront(m_groupHall.get());
  return S_OK;
}

}  // namespace homedeck

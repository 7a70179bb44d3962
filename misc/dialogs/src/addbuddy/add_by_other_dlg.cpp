/*
 * Shows either a contact request that needs an answer or a notice that someone has added the user,
 * each in an object of its own. Open creates the controls, then Prepare fills them and hides the
 * set that the chosen form does not use; the person's details follow later through OnUserInfo. In
 * the request form OK leads to Answer, which accepts or rejects. In the notice form OK files the
 * contact into a folder, and the send-message button also opens a chat.
 */
#include "addbuddy/add_by_other_dlg.h"

#include <QDate>

#include "addbuddy/contact_head.h"
#include "addbuddy/contact_lines.h"
#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "interfaces/black_list.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "interfaces/homedeck.h"
#include "interfaces/long_nick.h"
#include "kernel/web/misc_util.h"
#include "port/bstr.h"
#include "port/ui/after_base.h"
#include "port/ui/window_front.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {

// Does nothing without the message-box service. The parent may be null, as for a black list reply
// that arrives after the dialog has gone.
void Tell(const ServiceSource& lookUp, const QString& text, CWnd* parent) {
  if (const auto homedeck = FindService<IHomedeckMgr>(lookUp))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, parent);
}

void Show(CWnd& control, bool shown) { (void)control.ShowWindow(shown ? SW_SHOW : SW_HIDE); }

}  // namespace

CAddByOther::CAddByOther(AddBuddyEnvironment environment, NewFolderRunner newFolder)
    : CSelfDeletingDlg(kAddByOtherTemplate, nullptr),
      m_env(std::move(environment)),
      m_newFolder(std::move(newFolder)),
      m_userInfoSink(ReplySink::Make([this](LONG code, IBaseData* data) { OnUserInfo(code, data); })) {
  m_templateSize = {360, 320};
}

CAddByOther::~CAddByOther() {
  m_userInfoSink->Detach();
  if (m_hWnd) DestroyWindow();
}

CAddByOther* CAddByOther::Open(AddBuddyEnvironment environment, NewFolderRunner newFolder, IBaseData* request,
                               bool needsAnswer) {
  auto* dialog = new CAddByOther(std::move(environment), std::move(newFolder));
  if (!dialog->Create(kAddByOtherTemplate, nullptr)) {
    // Without a window there is nothing to end the object later, so it is deleted here and the
    // caller gets null.
    delete dialog;
    return nullptr;
  }
  // Must follow Create, because Prepare shows, hides and fills the controls that OnInitDialog
  // makes.
  dialog->Prepare(request, needsAnswer);
  (void)dialog->ShowWindow(SW_SHOW);
  port::ui::BringToFront(*dialog);
  return dialog;
}

void CAddByOther::Prepare(IBaseData* request, bool needsAnswer) {
  m_uin = ReadDword(request, u"dwUin");
  m_account = ReadStr(request, u"strAccount");
  m_requestMessage = ReadStr(request, u"strIdentity");
  m_needsAnswer = needsAnswer;
  if (const auto nicks = FindService<ILongNickName>(m_env.lookUp)) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(nicks->GetLongNickInfo(m_uin, record.Put())) && record)
      m_sign = ReadStr(record.get(), u"strLongNickname");
  }

  // The form.
  for (CWnd* control :
       {static_cast<CWnd*>(&m_sendMessage), static_cast<CWnd*>(&m_folders), static_cast<CWnd*>(&m_folderLabel),
        static_cast<CWnd*>(&m_remarkLabel), static_cast<CWnd*>(&m_remark), static_cast<CWnd*>(&m_newFolderButton),
        static_cast<CWnd*>(&m_prompt)})
    Show(*control, !m_needsAnswer);
  // The reject reason edit is in neither list. It is created hidden and ChooseAccept alone shows
  // it.
  for (CWnd* control : {static_cast<CWnd*>(&m_ignore), static_cast<CWnd*>(&m_alsoBlock), static_cast<CWnd*>(&m_accept),
                        static_cast<CWnd*>(&m_reject), static_cast<CWnd*>(&m_message)})
    Show(*control, m_needsAnswer);
  m_message.SetWindowText(m_requestMessage);
  if (m_needsAnswer) {
    m_accept.SetCheck(BST_CHECKED);
    // Brings the reason edit and the black list box in line with the preset choice, as OnCommand
    // does after a click.
    ChooseAccept(true);
  } else {
    const QString name = m_env.contactName ? m_env.contactName(m_uin) : QString::number(m_uin);
    m_prompt.SetWindowText(FormatKeyed(u"BeAddedSuccess"_s, name));
  }
  constexpr size_t kMostFolderIds = 29;
  // Only writes a log entry: 29 folders pass silently and 30 are logged, and the dialog goes on
  // either way.
  if (m_folderChoice.Fill(m_env.lookUp, m_folders) > kMostFolderIds)
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"分组已达到上限，不能再添加了？！");

  // The request brings only the number, account and message. The name, gender, age and area come
  // with this answer, and until then the info and sign lines stay empty.
  if (const auto finder = FindService<IContactFingerMgr>(m_env.lookUp)) {
    const BStr account(m_account);
    (void)finder->FindByAccount(account.get(), m_userInfoSink->Keyed());
  }
}

BOOL CAddByOther::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE;
  // The two forms share the same area: the message and the prompt start at the same point, and the
  // radio buttons overlap the remark row. Prepare has to hide one set before the window is shown.
  const DWORD text = child | SS_NOPREFIX;
  (void)m_info.Create(QString(), text, CRect(103, 58, 340, 108), this, kIdRequesterInfo);
  (void)m_signLine.Create(QString(), text, CRect(103, 108, 340, 120), this, kIdRequesterSign);
  (void)m_message.Create(QString(), text, CRect(36, 124, 340, 184), this, kIdRequestMessage);
  (void)m_prompt.Create(QString(), text, CRect(36, 124, 340, 144), this, kIdAddedPrompt);
  (void)m_folderLabel.Create(u"分组："_s, child, CRect(36, 152, 90, 172), this, kIdFolderLabel);
  (void)m_folders.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(90, 150, 220, 174), this, kIdAddedFolders);
  (void)m_newFolderButton.Create(u"新建分组"_s, child | WS_TABSTOP, CRect(226, 150, 300, 174), this, kIdAddedNewFolder);
  (void)m_remarkLabel.Create(u"备注："_s, child, CRect(36, 184, 90, 204), this, kIdRemarkLabel);
  (void)m_remark.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(90, 182, 300, 204), this, kIdAddedRemark);
  (void)m_accept.Create(u"接受请求"_s, child | WS_TABSTOP | BS_AUTORADIOBUTTON, CRect(36, 192, 200, 212), this,
                        kIdAccept);
  (void)m_reject.Create(u"拒绝请求"_s, child | WS_TABSTOP | BS_AUTORADIOBUTTON, CRect(36, 216, 200, 236), this,
                        kIdReject);
  (void)m_reason.Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, CRect(56, 240, 300, 262), this, kIdRejectReason);
  (void)m_alsoBlock.Create(u"将对方列入黑名单"_s, child | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(56, 266, 300, 284), this,
                           kIdAlsoBlock);
  m_reason.SetInputPromote(u"拒绝理由"_s);
  m_reason.SetLimitText(kRejectReasonLimit);

  CRect client;
  GetClientRect(&client);
  // Used for both the ignore and the send-message button, of which each form shows one.
  const CRect right = RowButtonPlace(client);
  (void)m_ignore.Create(u"忽略"_s, child | WS_TABSTOP, right, this, kIdIgnore);
  (void)m_sendMessage.Create(u"发送消息"_s, child | WS_TABSTOP, right, this, kIdSendMessage);
  (void)m_ok.Create(u"确定"_s, child | WS_TABSTOP, RowButtonPlace(client, 1), this, IDOK);
  for (CButtonEx* button : {&m_ok, &m_ignore, &m_sendMessage}) button->SetDefaultBitmaps();
  m_newFolderButton.SetInSideDefaultBitmaps();
  (void)m_tips.Create(this);
  SetWindowText(u"添加好友"_s);
  SetCaption(u"添加好友"_s, FALSE);
  return TRUE;
}

void CAddByOther::OnUserInfo(LONG code, IBaseData* data) {
  // On failure the info and sign lines stay empty, but the request message is already in place
  // from Prepare and the user can still answer.
  if (!m_hWnd || code != CallbackResult::Success) return;
  const QString name = ReadStr(data, u"strUserName");
  INT64 birth = 0;
  if (data) (void)data->GetInt64(u"qwBirth", &birth);
  const int year = QDate::currentDate().year();
  const DWORD stockYear = ReadDword(data, u"dwStockYear");
  const QString age = port::FormatWideV(u"%d岁", AgeInYear(birth, year));
  // A stock year of 0 is shown as 0 years instead of being counted from the year 0.
  const QString experience = port::FormatWideV(u"%d年股龄", stockYear ? YearsSince(int(stockYear), year) : 0);
  m_info.SetWindowText(port::FormatWideV(
      u"%s\r\n%s  %s  %s   %s", BaseData::Wide(name),
      BaseData::Wide(MiscUtilKernel::GetGenderText(BaseData::ReadByte(data, u"cSex"))), BaseData::Wide(age),
      BaseData::Wide(MiscUtilKernel::GetAreaFullName(ReadDword(data, u"dwAreaCode"))), BaseData::Wide(experience)));
  // The name is known only now, so the area that reacts to the mouse as the name is set here and
  // not in Prepare.
  m_nameRect = NameArea(*this, m_info, name);
  ShowSign(m_signLine, m_tips, WrapSign(m_sign));
  m_message.SetWindowText(m_requestMessage);
}

void CAddByOther::ChooseAccept(bool accept) {
  Show(m_reason, !accept);
  // Drops a tick made while rejecting was chosen, and the box is then disabled, so accepting never
  // shows the person as about to be blocked.
  if (accept) m_alsoBlock.SetCheck(BST_UNCHECKED);
  (void)m_alsoBlock.EnableWindow(accept ? FALSE : TRUE);
  // Comes after the edit has been shown above, since a hidden control cannot usefully take the
  // focus.
  if (!accept) (void)m_reason.SetFocus();
}

BOOL CAddByOther::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Has to come before the BN_CLICKED test, which would pass the combo box's drop-down
  // notification on to the base class.
  if (m_folderChoice.RefillOnDropDown(wParam, kIdAddedFolders, m_env.lookUp, m_folders)) return TRUE;
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return CCommonDlg::OnCommand(wParam, lParam);
  switch (id) {
    case kIdAccept:
    case kIdReject:
      // Both buttons are set from the clicked id, so exactly one is checked, and Answer() needs to
      // look at m_accept only.
      m_accept.SetCheck(id == kIdAccept ? BST_CHECKED : BST_UNCHECKED);
      m_reject.SetCheck(id == kIdReject ? BST_CHECKED : BST_UNCHECKED);
      ChooseAccept(id == kIdAccept);
      return TRUE;
    case IDOK:
      if (m_needsAnswer)
        Answer();
      else
        FileContact(false);
      return TRUE;
    case kIdSendMessage:
      FileContact(true);
      return TRUE;
    case kIdIgnore:
      // Closes without telling the contact service anything; the request is neither accepted nor
      // refused.
      close();
      return TRUE;
    case kIdAddedNewFolder:
      m_folderChoice.AddFolder(m_newFolder, *this, m_env.lookUp, m_folders);
      return TRUE;
    default:
      return CCommonDlg::OnCommand(wParam, lParam);
  }
}

void CAddByOther::Answer() {
  if (m_accept.GetCheck() == BST_CHECKED) {
    const auto relations = FindService<IIMContactRelationMgr>(m_env.lookUp);
    const ComPtr<IBaseData> empty = NewData();
    // Shown before close(), as the message box uses this dialog as its parent. The dialog closes
    // even after a failed call.
    if (relations && empty && FAILED(relations->AcceptBuddyRequest(m_uin, empty.get(), nullptr)))
      Tell(m_env.lookUp, u"接受请求失败!"_s, this);
  } else if (!Reject()) {
    return;
  }
  close();
}

// Returns false only when the person is to be blocked and the current black list cannot be read.
// It leaves before the refusal is sent, so blocking and refusing are not split by that failure.
bool CAddByOther::Reject() {
  if (m_alsoBlock.GetCheck() == BST_CHECKED) {
    const auto rights = FindService<IRightInfoMgr>(m_env.lookUp);
    ComPtr<IBaseArray> current;
    if (!rights || FAILED(rights->GetBlackList(current.Put())) || !current) return false;
    std::vector<DWORD> list = BaseData::DwordsOf(current.get());
    // The whole list is uploaded again with the person added: {5, 9} with m_uin 7 becomes {5, 9,
    // 7}. Someone already on it causes no upload, but the refusal below is still sent.
    if (std::find(list.begin(), list.end(), m_uin) == list.end()) {
      list.push_back(m_uin);
      // The reply may come after this dialog has gone: it only needs the message-box service.
      const ServiceSource lookUp = m_env.lookUp;
      const auto sink = ReplySink::Make([lookUp](LONG code, IBaseData*) {
        if (code != CallbackResult::Success) Tell(lookUp, u"列入黑名单失败!"_s, nullptr);
      });
      if (const ComPtr<IBaseArray> upload = BaseData::DwordArray(list))
        (void)rights->UpdateBlackList(upload.get(), sink->Unkeyed());
    }
  }
  // Does not wait for the black list reply. If that upload fails, the user is told by the sink and
  // the refusal stands.
  const auto relations = FindService<IIMContactRelationMgr>(m_env.lookUp);
  const ComPtr<IBaseData> reply = NewData();
  if (relations && reply) {
    // The grey prompt is no reason.
    const QString reason = m_reason.IsPromptShown() ? QString() : m_reason.GetWindowText();
    (void)reply->SetStr(u"strReplyMsg", BaseData::Wide(reason));
    (void)relations->RefuseBuddyRequest(m_uin, reply.get(), nullptr);
  }
  return true;
}

// Moves the contact, stores a typed remark and opens a chat if asked. A missing service skips its
// own step and not the others. The move and the remark pass no callback, so their results are not
// awaited.
void CAddByOther::FileContact(bool openChat) {
  if (const auto presentation = FindService<IIMContactPresentationMgr>(m_env.lookUp))
    (void)presentation->MoveContact(m_uin, m_folderChoice.FolderOf(m_folders.GetCurSel()), nullptr);
  // Only a typed remark is sent: the edit starts empty, and an empty upload would erase a
  // remark the contact already has.
  const QString remark = m_remark.GetWindowText();
  const auto remarks = FindService<IContactRemarkMgr>(m_env.lookUp);
  const ComPtr<IBaseData> info = NewData();
  if (!remark.isEmpty() && remarks && info) {
    (void)info->SetStr(u"strRemark", BaseData::Wide(remark));
    (void)remarks->UploadRemarkInfo(m_uin, info.get(), nullptr);
  }
  if (openChat) {
    if (const auto sessions = FindService<IChatSessionMgr>(m_env.lookUp)) {
      ComPtr<IChatSession> session;
      (void)sessions->OpenSession(m_uin, 0, nullptr, session.Put());
    }
  }
  // Comes last because the steps above use the controls and m_env, which must not be touched once
  // the window is being destroyed.
  close();
}

void CAddByOther::close() {
  // The handle is tested because there may be no window left to destroy.
  if (m_hWnd) DestroyWindow();
}

LRESULT CAddByOther::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      return port::ui::AfterBase(CSelfDeletingDlg::WindowProc(message, wParam, lParam), [&] {
        DrawContactHead(m_env.lookUp, m_uin, reinterpret_cast<CDC*>(wParam), m_headRect);
      });
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      if (HandleContactMouse(m_env.lookUp, m_uin, message, lParam, m_headRect, m_nameRect)) return 0;
      break;
    case WM_CLOSE:
      close();
      return 0;
    case WM_DESTROY:
      // Detached before the base class handles the message, so a late answer about the person
      // cannot reach a dialog that is going away.
      m_userInfoSink->Detach();
      break;
    default:
      break;
  }
  return CSelfDeletingDlg::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs

/*
 * Carries one addition from the contact data to the server's reply. Prepare has to run before
 * ShowModeless, because OnInitDialog asks for the person's verification rule through a sink that
 * Prepare makes. A click on the add button fixes the operation and the message, then SendRequest
 * runs at once or, for a blocked person, after the reply to the black list upload. Replies arrive
 * through ReplySinks that are replaced for each showing, and their handlers do nothing once the
 * window is gone.
 */
#include "addbuddy/add_buddy_dlg.h"

#include <QDate>

#include "addbuddy/contact_head.h"
#include "addbuddy/contact_lines.h"
#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "interfaces/black_list.h"
#include "interfaces/contact_relation.h"
#include "interfaces/homedeck.h"
#include "interfaces/long_nick.h"
#include "kernel/web/misc_util.h"
#include "port/ui/after_base.h"
#include "port/ui/window_front.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {

// The kAuth values are what the reply reports as cAddBuddyAuthType, the kAdd values what the
// request sends as cOperationType. The numbers overlap with different meanings, so Add()
// translates: kAuthVerify (1) becomes kAddWithVerification (2).
constexpr BYTE kAuthNone = 0;
constexpr BYTE kAuthVerify = 1;
constexpr BYTE kAuthRefuseAll = 2;
constexpr BYTE kAddDirectly = 1;
constexpr BYTE kAddWithVerification = 2;

}  // namespace

LRESULT VerificationEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls out on every WM_SETFOCUS. Acting on the first one only is left to the dialog's
  // m_verificationTouched.
  if (message == WM_SETFOCUS && onFocus) onFocus();
  return CFlatEdit::WindowProc(message, wParam, lParam);
}

CAddBuddy::CAddBuddy(AddBuddyEnvironment environment, ShowMessage showMessage, NewFolderRunner newFolder)
    : CCommonDlg(kAddBuddyTemplate, nullptr),
      m_env(std::move(environment)),
      m_showMessage(std::move(showMessage)),
      m_newFolder(std::move(newFolder)) {
  m_templateSize = {330, 250};
}

CAddBuddy::~CAddBuddy() {
  // The sinks' callbacks hold a raw this, and a service may keep a sink longer than this object
  // lives, so they are cut off before anything is torn down.
  for (ComPtr<ReplySink>* sink : {&m_authSink, &m_addSink, &m_blackListSink})
    if (*sink) (*sink)->Detach();
  if (m_hWnd) DestroyWindow();
}

void CAddBuddy::Prepare(IBaseData* contact) {
  m_uin = ReadDword(contact, u"dwUin");
  m_userName = ReadStr(contact, u"strUserName");
  m_sex = BaseData::ReadByte(contact, u"cSex");
  m_areaCode = ReadDword(contact, u"dwAreaCode");
  m_sign = ReadStr(contact, u"strSign");
  // Reset first, because with no contact, or a failed read, the birth date of the person shown
  // before would remain.
  m_birth = 0;
  if (contact) (void)contact->GetInt64(u"qwBirth", &m_birth);
  // Holds until OnAuthReply says otherwise, so an addition sent before that reply goes out as
  // kAddDirectly.
  m_authType = kAuthNone;
  if (const auto nicks = FindService<ILongNickName>(m_env.lookUp)) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(nicks->GetLongNickInfo(m_uin, record.Put())) && record)
      m_sign = ReadStr(record.get(), u"strLongNickname");
  }
  // Replies to an earlier showing reach nobody.
  for (ComPtr<ReplySink>* sink : {&m_authSink, &m_addSink, &m_blackListSink})
    if (*sink) (*sink)->Detach();
  m_authSink = ReplySink::Make([this](LONG code, IBaseData* data) { OnAuthReply(code, data); });
  m_addSink = ReplySink::Make([this](LONG code, IBaseData*) { OnAddReply(code); });
  m_blackListSink = ReplySink::Make([this](LONG code, IBaseData*) { OnBlackListReply(code); });
}

BOOL CAddBuddy::ShowModeless() {
  if (!Create(kAddBuddyTemplate, nullptr)) return FALSE;
  (void)ShowWindow(SW_SHOW);
  port::ui::BringToFront(*this);
  return TRUE;
}

BOOL CAddBuddy::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  // For the children that are visible from the start. m_verification is created without WS_VISIBLE
  // and appears only when OnAuthReply reports a type other than kAuthNone.
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_info.Create(QString(), child | SS_NOPREFIX, CRect(96, 58, 320, 94), this, kIdAddBuddyInfo);
  (void)m_signLine.Create(QString(), child | SS_NOPREFIX, CRect(96, 96, 320, 114), this, kIdAddBuddySign);
  (void)m_prompt.Create(QString(), child | SS_NOPREFIX, CRect(20, 120, 320, 140), this, kIdAddBuddyPrompt);
  (void)m_verification.Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, CRect(20, 144, 320, 166), this, kIdVerification);
  (void)m_folders.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(20, 176, 200, 200), this, kIdAddBuddyFolders);
  (void)m_newFolderButton.Create(u"新建分组"_s, child | WS_TABSTOP, CRect(206, 176, 280, 200), this,
                                 kIdAddBuddyNewFolder);
  (void)m_add.Create(u"添加"_s, child | WS_TABSTOP, CRect(0, 0, 70, 24), this, kIdAddBuddyAdd);
  (void)m_cancel.Create(u"取消"_s, child | WS_TABSTOP, CRect(0, 0, 70, 24), this, kIdAddBuddyCancel);

  m_verification.SetLimitText(kVerificationLimit);
  m_verification.SetWindowText(DOR::LoadStringW(u"InputIdentify"_s));
  // While this is false the edit holds only the loaded prompt, and Add() sends an empty message
  // instead of it. The first focus clears the prompt; later ones keep what has been typed.
  m_verificationTouched = false;
  m_verification.onFocus = [this] {
    if (m_verificationTouched) return;
    m_verificationTouched = true;
    m_verification.SetWindowText(QString());
  };
  // Asked after the verification edit exists and the window handle is set, since OnAuthReply needs
  // both.
  if (const auto rights = FindService<IRightInfoMgr>(m_env.lookUp))
    (void)rights->QueryAddBuddyAuth(m_uin, m_authSink->Keyed());

  (void)m_tips.Create(this);
  FillInfo();
  m_prompt.SetWindowText(FormatKeyed(u"AddMsg"_s, m_userName));
  m_folderChoice.Fill(m_env.lookUp, m_folders);
  LayOut();
  SetWindowText(u"添加好友"_s);
  SetCaption(u"添加好友"_s, FALSE);
  m_add.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  m_newFolderButton.SetInSideDefaultBitmaps();
  return TRUE;
}

void CAddBuddy::FillInfo() {
  const int age = AgeInYear(m_birth, QDate::currentDate().year());
  m_info.SetWindowText(port::FormatWideV(u"%s\r\n%s  %d岁  %s", BaseData::Wide(m_userName),
                                         BaseData::Wide(MiscUtilKernel::GetGenderText(m_sex)), age,
                                         BaseData::Wide(MiscUtilKernel::GetAreaFullName(m_areaCode))));
  // WindowProc hands this rectangle to HandleContactMouse, so it has to be worked out again
  // whenever the name changes.
  m_nameRect = NameArea(*this, m_info, m_userName);
  ShowSign(m_signLine, m_tips, m_sign);
}

// Gives the add and cancel buttons, created at the origin, their real places: cancel takes the
// default place in the button row and add takes place 1.
void CAddBuddy::LayOut() {
  CRect client;
  GetClientRect(&client);
  (void)m_cancel.MoveWindow(RowButtonPlace(client));
  (void)m_add.MoveWindow(RowButtonPlace(client, 1));
}

BOOL CAddBuddy::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdAddBuddyAdd:
        Add();
        return TRUE;
      case kIdAddBuddyCancel:
        // Ends the window only. The object stays and can be prepared for the next person.
        DestroyWindow();
        return TRUE;
      case kIdAddBuddyNewFolder:
        m_folderChoice.AddFolder(m_newFolder, *this, m_env.lookUp, m_folders);
        return TRUE;
      default:
        break;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

void CAddBuddy::Add() {
  // The environment's functions may be empty, and a check whose function is missing is skipped.
  if (m_env.selfUin && m_uin == m_env.selfUin()) {
    m_showMessage(DOR::LoadStringW(u"IsSelf"_s));
    return;
  }
  if (m_env.relationType && m_env.relationType(m_uin) == RelationType::kBuddy) {
    const QString name = m_env.contactName ? m_env.contactName(m_uin) : QString::number(m_uin);
    m_showMessage(name + u" "_s + DOR::LoadStringW(u"IsBuddy"_s));
    return;
  }
  // Kept in a member, like m_operation, because a black list upload can put a server reply between
  // this click and SendRequest(), and edits made meanwhile must not change the message.
  m_verificationText = m_verificationTouched ? m_verification.GetWindowText() : QString();
  switch (m_authType) {
    case kAuthNone:
      m_operation = kAddDirectly;
      break;
    case kAuthVerify:
      m_operation = kAddWithVerification;
      break;
    // Stops here, before the black list is touched.
    case kAuthRefuseAll:
      m_showMessage(FormatKeyed(u"CannotAdd"_s, m_userName));
      return;
    // An unknown type does not block the addition: the request goes out with operation 0.
    default:
      m_operation = 0;
      break;
  }
  // Comes last, so that nobody is asked to unblock a person whose addition would be turned down
  // above anyway.
  if (m_env.isBlocked && m_env.isBlocked(m_uin)) {
    UnblockThenAdd();
    return;
  }
  SendRequest();
}

void CAddBuddy::UnblockThenAdd() {
  const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp);
  if (!homedeck) return;
  if (homedeck->ShowMessageBox(u"提示"_s, u"对方已经被你列入黑名单，是否将其从黑名单中解除?"_s, homedeck::kBoxYesNo,
                               this) != S_OK)
    return;
  const auto rights = FindService<IRightInfoMgr>(m_env.lookUp);
  ComPtr<IBaseArray> current;
  // The upload carries the whole list, so without the current one there is nothing to build it
  // from and the addition ends here.
  if (!rights || FAILED(rights->GetBlackList(current.Put())) || !current) return;
  // Copies everyone but this person: {5, 7, 9} with m_uin 7 becomes {5, 9}.
  std::vector<DWORD> kept;
  for (const DWORD uin : BaseData::DwordsOf(current.get()))
    if (uin != m_uin) kept.push_back(uin);
  const ComPtr<IBaseArray> list = BaseData::DwordArray(kept);
  if (list) (void)rights->UpdateBlackList(list.get(), m_blackListSink->Unkeyed());
}

void CAddBuddy::SendRequest() {
  const auto relations = FindService<IIMContactRelationMgr>(m_env.lookUp);
  const ComPtr<IBaseData> request = NewData();
  if (!relations || !request) return;
  (void)request->SetDword(u"cTargetFolderID", m_folderChoice.FolderForAddition(m_folders.GetCurSel()));
  (void)request->SetByte(u"cOperationType", m_operation);
  (void)request->SetStr(u"strIdentity", BaseData::Wide(m_verificationText));
  // After an immediate failure the button and the prompt stay as they are, so the user can click
  // again. Otherwise the add button stays disabled until OnAddReply closes the window or enables
  // it, which keeps a second request from being sent meanwhile.
  if (FAILED(relations->AddBuddy(m_uin, request.get(), m_addSink->Keyed()))) return;
  (void)m_add.EnableWindow(FALSE);
  m_prompt.SetWindowText(DOR::LoadStringW(u"SendMsgPromote"_s));
}

void CAddBuddy::OnAuthReply(LONG code, IBaseData* data) {
  // A failed query leaves m_authType at kAuthNone and the edit hidden.
  if (!m_hWnd || code != CallbackResult::Success) return;
  m_authType = BaseData::ReadByte(data, u"cAddBuddyAuthType");
  if (m_authType != kAuthNone) (void)m_verification.ShowWindow(SW_SHOW);
}

void CAddBuddy::OnAddReply(LONG code) {
  if (!m_hWnd) return;
  if (code == CallbackResult::Success) {
    DestroyWindow();
    return;
  }
  m_prompt.SetWindowText(DOR::LoadStringW(u"SendMsgFaile"_s));
  (void)m_add.EnableWindow(TRUE);
}

void CAddBuddy::OnBlackListReply(LONG code) {
  if (!m_hWnd) return;
  if (code == CallbackResult::Success) {
    // Only now, with the person off the list, is the request sent, using the operation and message
    // stored by Add().
    SendRequest();
    return;
  }
  if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
    (void)homedeck->ShowMessageBox(u"提示"_s, u"上传黑名单失败!"_s, homedeck::kBoxOk, this);
}

LRESULT CAddBuddy::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // The base call is an argument and so is finished before the lambda runs; the head is drawn
      // on top of the painted dialog. In this message wParam carries the CDC to draw on.
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        DrawContactHead(m_env.lookUp, m_uin, reinterpret_cast<CDC*>(wParam), m_headRect);
      });
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      if (HandleContactMouse(m_env.lookUp, m_uin, message, lParam, m_headRect, m_nameRect)) return 0;
      break;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs

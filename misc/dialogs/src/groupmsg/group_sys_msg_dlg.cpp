#include "groupmsg/group_sys_msg_dlg.h"

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "dialog_colours.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_pack.h"
#include "joingroup/join_ret_codes.h"
#include "kernel/web/display_files.h"
#include "lookkit/drawing.h"
#include "port/bstr.h"
#include "port/ui/after_base.h"
#include "port/ui/nested_loop.h"
#include "port/ui/window_front.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
const QString kHint = u"提示"_s;
}  // namespace

bool IsAnsweredKind(int kind) { return kind == kSysMsgJoinRequest || kind == 14 || kind == 15; }

std::vector<PackText> PackTexts(IIMMsgPack* pack) {
  std::vector<PackText> texts;
  LONG count = 0;
  if (!pack || FAILED(pack->GetElemCount(&count))) return texts;
  for (LONG index = 0; index < count; ++index) {
    BYTE type = 0;
    ComPtr<IIMMsgText> element;
    if (FAILED(pack->GetElemType(index, &type)) || type != MSG_ELEM_TEXT ||
        FAILED(pack->GetElem(index, uuidof<IIMMsgText>(), reinterpret_cast<void**>(element.Put()))) || !element)
      continue;
    BSTR raw = nullptr;
    (void)element->GetText(&raw);
    const BStr text = BStr::Adopt(raw);
    PackText piece{ToQString(text.get()).replace(u"\r\n"_s, u" "_s), {}, 0};
    ComPtr<IBaseData> link;
    GUID kind{};
    if (SUCCEEDED(element->GetExtra(&kind, link.Put()))) {
      piece.linkKind = kind;
      piece.uin = ReadDword(link.get(), u"dwUin");
    }
    texts.push_back(piece);
  }
  return texts;
}

CGoupSysMsgDlg* CGoupSysMsgDlg::Open(IBaseData* record, ServiceSource lookUp) {
  const ComPtr<IBaseData> copy = NewData();
  if (!record || !copy || FAILED(record->CopyTo(copy.get()))) return nullptr;
  auto* dialog = new CGoupSysMsgDlg(copy, std::move(lookUp));
  if (!dialog->Create(kGroupSysMsgTemplate, nullptr)) {
    delete dialog;
    return nullptr;
  }
  (void)dialog->ShowWindow(SW_SHOW);
  port::ui::BringToFront(*dialog);
  return dialog;
}

CGoupSysMsgDlg::CGoupSysMsgDlg(ComPtr<IBaseData> record, ServiceSource lookUp)
    : CSelfDeletingDlg(kGroupSysMsgTemplate, nullptr),
      m_lookUp(std::move(lookUp)),
      m_record(std::move(record)),
      m_joinSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnAnswer(code, reply); })),
      m_invitationSink(ReplySink::Make([this](LONG code, IBaseData* reply) { OnAnswer(code, reply); })) {
  m_templateSize = {380, 220};
  (void)m_record->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), reinterpret_cast<void**>(m_pack.Put()));
  (void)m_record->GetData(u"iMsgData", m_facts.Put());
  INT kind = 0;
  if (SUCCEEDED(m_record->GetInt(u"nGroupSysType", &kind))) m_kind = kind;
  m_groupId = ReadDword(m_facts.get(), u"dwGroupId");
  if (IsAnsweredKind(m_kind)) m_templateSize.cy += 100;
}

CGoupSysMsgDlg::~CGoupSysMsgDlg() {
  m_joinSink->Detach();
  m_invitationSink->Detach();
}

BOOL CGoupSysMsgDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  const DWORD child = WS_CHILD | WS_TABSTOP;
  const bool answered = IsAnsweredKind(m_kind);
  (void)m_accept.Create(u"同意"_s, child | BS_RADIOBUTTON, CRect(100, 200, 180, 220), this, kIdAccept);
  (void)m_reject.Create(u"拒绝"_s, child | BS_RADIOBUTTON, CRect(100, 220, 180, 240), this, kIdReject);
  (void)m_reason.Create(child | ES_AUTOHSCROLL, CRect(100, 243, 250, 263), this, kIdRejectReason);
  m_reason.SetLimitText(kRejectReasonLimit);
  m_reason.SetInputPromote(DOR::LoadStringW(u"Group_Reject_Reason"_s));
  (void)m_close.Create(u"关闭"_s, child | (answered ? WS_VISIBLE : 0), RowButtonPlace(client), this, kIdSysMsgClose);
  (void)m_ok.Create(u"确定"_s, child | WS_VISIBLE, RowButtonPlace(client, answered ? 1 : 0), this, kIdSysMsgOk);
  m_ok.SetDefaultBitmaps();
  m_close.SetDefaultBitmaps();
  if (answered) {
    (void)m_accept.ShowWindow(SW_SHOW);
    (void)m_reject.ShowWindow(SW_SHOW);
    m_accept.SetCheck(BST_CHECKED);
  }
  const QString caption = answered ? u"群系统消息"_s : kHint;
  SetWindowText(caption);
  SetCaption(caption, FALSE);
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  (void)m_view.Create(WS_CHILD | WS_VISIBLE,
                      CRect(window.left + 100, window.top + 40, window.right - 40, window.top + 160), this,
                      kIdSysMsgText);
  m_view.SetServiceSource(m_lookUp);
  m_view.ShowVerticalScrollBar(false);
  m_view.SetBackgroundColor(kDialogBackground);
  ShowText();
  return TRUE;
}

void CGoupSysMsgDlg::ShowText() {
  m_view.ClearLinks();
  // Names and texts of other users are shown as plain text, never as markup.
  for (const PackText& piece : PackTexts(m_pack.get())) {
    if (piece.linkKind == GUID{})
      m_view.AppendText(piece.text);
    else
      m_view.AppendLink(piece.text, piece.uin, piece.linkKind);
  }
}

void CGoupSysMsgDlg::ChooseReject(bool reject) {
  m_accept.SetCheck(reject ? BST_UNCHECKED : BST_CHECKED);
  m_reject.SetCheck(reject ? BST_CHECKED : BST_UNCHECKED);
  (void)m_reason.ShowWindow(reject ? SW_SHOW : SW_HIDE);
}

BOOL CGoupSysMsgDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdAccept:
      case kIdReject:
        ChooseReject(LOWORD(wParam) == kIdReject);
        return TRUE;
      case kIdSysMsgOk:
        Answer();
        return TRUE;
      case kIdSysMsgClose:
        DestroyWindow();
        return TRUE;
      default:
        break;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

void CGoupSysMsgDlg::Answer() {
  if (!IsAnsweredKind(m_kind)) {
    (void)SetTimer(kSysMsgCloseTimer, 100);
    return;
  }
  const bool accept = m_accept.GetCheck() == BST_CHECKED;
  const QString reason = m_reason.GetWindowText();
  const auto groups = FindService<IGroupMgr>(m_lookUp);
  const ComPtr<IBaseData> data = NewData();
  if (!groups || !data) return;
  if (m_kind == kSysMsgJoinRequest) {
    ComPtr<IGroup> group;
    if (FAILED(groups->GetGroup(m_groupId, group.Put())) || !group) return;
    (void)data->SetBool(u"bAllowJoinGroup", accept ? TRUE : FALSE);
    if (!accept) (void)data->SetStr(u"strJoinMsg", BaseData::Wide(reason));
    (void)group->AnswerJoinRequest(ReadDword(m_facts.get(), u"dwRequestUserUin"), data.get(), m_joinSink->Member());
    return;
  }
  (void)data->SetDword(u"dwUin", ReadDword(m_facts.get(), u"dwAdminUin"));
  (void)data->SetStr(u"strMsg", BaseData::Wide(accept ? u"同意"_s : reason));
  if (accept)
    (void)groups->AcceptJoinRequest(m_groupId, data.get(), m_invitationSink->Unkeyed());
  else
    (void)groups->RejectJoinRequest(m_groupId, data.get(), m_invitationSink->Unkeyed());
}

void CGoupSysMsgDlg::OnAnswer(LONG code, IBaseData* reply) {
  if (code != CallbackResult::Success && ReadDword(reply, u"@CallbackResult_dwRetCode") == kGroupFull) {
    const auto homedeck = FindService<IHomedeckMgr>(m_lookUp);
    if (homedeck && port::ui::RunNested(this, [&homedeck] {
                      return homedeck->ShowMessageBox(kHint, u"该群已加满！"_s, homedeck::kBoxOk, nullptr);
                    }).OwnerGone())
      return;
  }
  if (m_hWnd) (void)SetTimer(kSysMsgCloseTimer, 100);
}

LRESULT CGoupSysMsgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      return port::ui::AfterBase(CSelfDeletingDlg::WindowProc(message, wParam, lParam), [&] {
        const QString head = ContactUtil::GetGroupHeadFile(m_lookUp, m_groupId);
        const QString picture =
            head == ContactUtil::GetGroupHeadFile(m_lookUp, 0) ? lookkit::SkinPath(u"Main\\grouptip.png"_s) : head;
        DrawPicture(picture, reinterpret_cast<CDC*>(wParam), 50, 40, 40, 40);
      });
    case WM_TIMER:
      if (wParam == kSysMsgCloseTimer) {
        (void)KillTimer(kSysMsgCloseTimer);
        DestroyWindow();
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (ForwardTipLink(lParam, kIdSysMsgText, m_view)) return 0;
      break;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      break;
  }
  return CSelfDeletingDlg::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs

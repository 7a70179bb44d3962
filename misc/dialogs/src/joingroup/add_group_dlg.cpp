#include "joingroup/add_group_dlg.h"

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "dialog_colours.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "joingroup/join_ret_codes.h"
#include "kernel/web/display_files.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "port/ui/nested_loop.h"
#include "port/ui/window_front.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
const CRect kGroupPicture(20, 50, 70, 100);
}  // namespace

QString JoinFailureText(DWORD returnCode) {
  if (returnCode == kGroupFull) return u"该群已加满！"_s;
  if (returnCode == kNobodyMayJoin) return u"该群不允许任何人加入！"_s;
  return u"添加群失败！"_s;
}

QString JoinRefusal(DWORD option, bool member) {
  if (option == 3) return u"该群不允许任何人加入!"_s;
  if (member) return u"你已经是群成员了，不能重复添加!"_s;
  return {};
}

CAddGroupDlg::CAddGroupDlg(ServiceSource lookUp)
    : CCommonDlg(kAddGroupTemplate, nullptr),
      m_lookUp(std::move(lookUp)),
      m_joinSink(ReplySink::Make([this](LONG code, IBaseData* data) { OnJoinReply(code, data); })) {
  m_templateSize = {330, 220};
}

CAddGroupDlg::~CAddGroupDlg() {
  m_joinSink->Detach();
  if (m_hWnd) DestroyWindow();
}

BOOL CAddGroupDlg::ShowModeless() {
  if (m_hWnd) {
    port::ui::BringToFront(*this);
    return TRUE;
  }
  if (!Create(kAddGroupTemplate, nullptr)) return FALSE;
  (void)ShowWindow(SW_SHOW);
  port::ui::BringToFront(*this);
  return TRUE;
}

BOOL CAddGroupDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_linkText.Create(WS_CHILD | WS_VISIBLE, CRect(80, 50, 80 + client.Width() - 90, 100), this, kIdJoinText);
  m_linkText.SetServiceSource(m_lookUp);
  m_linkText.SetBackgroundColor(kDialogBackground);
  m_linkText.AppendText(u"您将申请加入群"_s);
  m_linkText.AppendLink(port::FormatWideV(u"%s(%d)", BaseData::Wide(m_groupName), int(m_groupId)), m_groupId,
                        notices::kGroupLink);
  m_linkText.AppendText(u"创建人："_s);
  m_linkText.AppendLink(m_ownerName, m_ownerUin, notices::kContactLink);

  (void)m_message.Create(child | ES_AUTOHSCROLL, CRect(20, 112, client.right - 10, 136), this, kIdJoinMessage);
  m_message.SetLimitText(kJoinMessageLimit);
  (void)m_cancel.Create(u"取消"_s, child, RowButtonPlace(client), this, kIdJoinCancel);
  (void)m_send.Create(u"发送"_s, child, RowButtonPlace(client, 1), this, kIdJoinSend);
  m_send.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  SetWindowText(u"请先加入群"_s);
  SetCaption(u"请先加入群"_s, FALSE);
  return TRUE;
}

BOOL CAddGroupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kIdJoinSend) {
      Send();
      return TRUE;
    }
    if (LOWORD(wParam) == kIdJoinCancel) {
      DestroyWindow();
      return TRUE;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

void CAddGroupDlg::Send() {
  const auto groups = FindService<IGroupMgr>(m_lookUp);
  const ComPtr<IBaseData> request = NewData();
  if (!groups || !request) return;
  (void)request->SetStr(u"strJoinMsg", BaseData::Wide(m_message.GetWindowText()));
  (void)groups->JoinGroup(m_groupId, request.get(), m_joinSink->Group());
}

void CAddGroupDlg::OnJoinReply(LONG code, IBaseData* data) {
  if (code != CallbackResult::Success) {
    const QString text = JoinFailureText(ReadDword(data, u"@CallbackResult_dwRetCode"));
    const auto homedeck = FindService<IHomedeckMgr>(m_lookUp);
    if (homedeck && port::ui::RunNested(this, [&] {
                      return homedeck->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, nullptr);
                    }).OwnerGone())
      return;
  }
  if (m_hWnd) DestroyWindow();
}

void CAddGroupDlg::OnBnClickedButtonClose() {
  if (m_hWnd) DestroyWindow();
  m_linkText.ClearLinks();
}

LRESULT CAddGroupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        const QString picture = ContactUtil::GetGroupHeadFile(m_lookUp, m_groupId);
        if (picture == ContactUtil::GetGroupHeadFile(m_lookUp, 0))
          DrawTransparentBmp(picture, dc, kGroupPicture.left, kGroupPicture.top, kGroupPicture.Width(),
                             kGroupPicture.Height());
        else
          DrawPicture(picture, dc, kGroupPicture.left, kGroupPicture.top, kGroupPicture.Width(),
                      kGroupPicture.Height());
      });
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == UINT_PTR(kIdJoinText) && header->code == EN_LINK) {
        const auto& link = *reinterpret_cast<const ENLINK*>(lParam);
        if (link.msg == WM_LBUTTONDOWN) m_linkText.OnLinkNotify(link);
        return link.msg == WM_LBUTTONDOWN || link.msg == WM_LBUTTONUP ? 1 : 0;
      }
      break;
    }
    case WM_CLOSE:
      OnBnClickedButtonClose();
      return 0;
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs

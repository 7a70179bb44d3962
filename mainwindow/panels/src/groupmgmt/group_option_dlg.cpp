/*
 * Hosts the info, member and setting pages in one dialog, switches between them and saves their
 * changes together. ShowForGroup or ShowFromRecord fills the pages, whose edits arrive as
 * UM_GROUP_PAGE_CHANGED and set m_modified. For a user who may manage the group, Save sends
 * deletions, additions and group information as separate requests, and m_infoSaved,
 * m_membersOutstanding and m_membersFailed track their replies. m_applying and m_closing tell
 * whether the save should leave the dialog open or end it. After a save for closing, a short timer
 * leads to close, which destroys the window and defers the deletion of the object.
 */
#include "groupmgmt/group_option_dlg.h"

#include "groupmgmt/group_roles.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/group.h"
#include "interfaces/homedeck.h"
#include "lookkit/draw_functions.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using BaseData::DwordArray;

using namespace Qt::StringLiterals;
using namespace homedeck::groupmgmt;

namespace {

constexpr COLORREF kLinkColour = RGB(28, 116, 208);
constexpr COLORREF kLinkVisited = RGB(225, 242, 249);
constexpr COLORREF kBandColour = RGB(225, 242, 249);
constexpr CSize kDialogSize{560, 440};

}  // namespace

// The pages receive m_services because the parameter has already been moved from. Members are
// initialised in the order of their declaration, so m_services must be declared before the pages.
CDlgGroupOption::CDlgGroupOption(std::shared_ptr<GroupMgmtServices> services)
    : CCommonDlg(kTemplateGroupOption, nullptr),
      m_services(std::move(services)),
      m_info(m_services),
      m_member(m_services),
      m_setting(m_services),
      m_infoSink(Sink::Make(this, &CDlgGroupOption::OnInfoReply)),
      m_deleteSink(Sink::Make(this, &CDlgGroupOption::OnDeleteReply)),
      m_addSink(Sink::Make(this, &CDlgGroupOption::OnAddReply)),
      m_recordSink(Sink::Make(this, &CDlgGroupOption::OnRecordReply)),
      m_guard(std::make_unique<QObject>()) {
  m_templateSize = kDialogSize;
}

CDlgGroupOption::~CDlgGroupOption() {
  // Detached first, so that a late reply cannot call into a dialog that is being destroyed.
  for (const auto& sink : {m_infoSink, m_deleteSink, m_addSink, m_recordSink}) sink->Detach();
  if (m_hWnd) DestroyWindow();
}

bool CDlgGroupOption::CreateDialog() { return Create(kTemplateGroupOption, nullptr) != FALSE; }

BOOL CDlgGroupOption::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  // In a client area of 560 by 440 the pages span 120 to 555 across and 37 to 402 down. The button
  // row from 411 to 435 stays clear below them.
  const CRect pageRect(120, 37, client.right - 5, client.bottom - 38);
  // All pages get their windows now, though hidden, so that loading can write into their controls
  // before a page is first shown.
  for (CSAPrefsSubDlg* page : std::initializer_list<CSAPrefsSubDlg*>{&m_info, &m_member, &m_setting}) {
    (void)page->Create(page->GetID(), this);
    page->MoveWindow(pageRect);
    page->ShowWindow(SW_HIDE);
  }
  (void)m_pageList.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(2, 160, 118, 300), this, UINT(kIdPageList));

  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_apply.Create(u"应用"_s, button, CRect(0, 0, 70, 24), this, UINT(kIdApply));
  (void)m_ok.Create(u"确定"_s, button, CRect(0, 0, 70, 24), this, IDOK);
  (void)m_cancel.Create(u"取消"_s, button, CRect(0, 0, 70, 24), this, IDCANCEL);
  m_apply.EnableWindow(FALSE);
  for (CButtonEx* b : {&m_apply, &m_ok, &m_cancel}) b->SetDefaultBitmaps();

  (void)m_linkWindow.Create(u"Static"_s, QString(), WS_CHILD | WS_VISIBLE, CRect(30, 130, 100, 150), this,
                            UINT(kIdHeadLink));
  (void)m_headLink.Attach(m_linkWindow.GetSafeHwnd(), 1);
  m_headLink.SetCorlor(kLinkColour, kLinkColour, kLinkVisited);
  (void)m_headLink.SetLink(m_services->Text(u"ModifyGroupHead"_s), m_services->Text(u"ModifyGroupHeadWeb"_s), TRUE);
  m_headLink.SetNotify(1, UM_GROUP_HEAD_LINK, 0);
  m_linkWindow.ShowWindow(SW_SHOW);
  m_linkWindow.MoveWindow(30, 130, 70, 20);

  // The buttons are 70 wide with gaps of 4, hence steps of 74. With a client width of 560, Apply
  // sits at 483, Cancel at 409 and OK at 335.
  const int applyX = client.right - 77;
  const int y = client.bottom - 29;
  m_apply.MoveWindow(applyX, y, 70, 24);
  m_cancel.MoveWindow(applyX - 74, y, 70, 24);
  m_ok.MoveWindow(applyX - 148, y, 70, 24);
  return TRUE;
}

// Each list item stores its index in m_pages. Without the member page the setting page moves from
// index 2 to 1, so a fixed page number does not always mean the same page.
void CDlgGroupOption::BuildPageList(bool withMembers) {
  m_pageList.ClearAll();
  m_pages.clear();
  const int folder = m_pageList.AddFolder(QString(), 0);
  const auto add = [&](const QString& name, CSAPrefsSubDlg* page) {
    const int item = m_pageList.AddItem(name, folder, QString());
    m_pages.push_back({page, page->GetID()});
    m_pageList.SetItemData(item, DWORD(m_pages.size() - 1));
  };
  add(u"群资料"_s, &m_info);
  if (withMembers) add(u"群成员"_s, &m_member);
  add(u"群设置"_s, &m_setting);
}

void CDlgGroupOption::ShowPage(int index) {
  if (index < 0 || index >= int(m_pages.size())) return;
  if (m_current >= 0 && m_current < int(m_pages.size())) m_pages[m_current].page->ShowWindow(SW_HIDE);
  CSAPrefsSubDlg* page = m_pages[index].page;
  // A page without a window, for example because Create failed in OnInitDialog, gets another try
  // here.
  if (!page->GetSafeHwnd()) {
    (void)page->Create(m_pages[index].templateId, this);
    page->ShowWindow(SW_HIDE);
    page->MoveWindow(CRect(140, 35, 542, 399));
  }
  page->ShowWindow(SW_SHOW);
  m_current = index;
}

// The same number serves as the list selection and as the index in m_pages, so the list must be
// built before this is called.
void CDlgGroupOption::SelectPage(LONG page) {
  m_pageList.SetCurSel(int(page));
  ShowPage(int(page));
}

void CDlgGroupOption::SetGroupCaption(const QString& name) {
  const QString caption = u"群组管理-"_s + name;
  SetWindowText(caption);
  SetCaption(caption, TRUE);
}

void CDlgGroupOption::ShowForGroup(DWORD group, LONG page) {
  const ComPtr<IGroup> object = m_services->Group(group);
  if (!MayManage(RoleOf(object.get(), m_services->SelfUin()))) m_linkWindow.ShowWindow(SW_HIDE);
  SetGroupCaption(m_services->GroupName(group));
  BuildPageList(true);
  m_group = group;
  ComPtr<IBaseData> info;
  if (object) (void)object->GetInfo(info.Put());
  // Without group information the pages stay unfilled, but the caption and the chosen page still
  // appear.
  if (info) {
    m_info.Load(object.get(), group);
    // Set before SelectPage can show the member page, whose delayed load reads this number.
    m_member.SetGroupNumber(group);
    m_setting.Load(group, object.get());
    (void)object->FetchAllMembersInfo(nullptr);
  }
  SelectPage(page);
}

// A record in request mode carries too little to show, so its details are requested first and
// OnRecordReply calls this method again with them. Otherwise the record fills the info and setting
// pages, and the member page is left out.
void CDlgGroupOption::ShowFromRecord(const GroupRecord& record) {
  m_group = record.group;
  if (record.mode == kRecordModeRequest) {
    (void)m_services->RequestGroupRecord(record.group, m_recordSink->Plain());
    return;
  }
  SetGroupCaption(record.name);
  BuildPageList(false);
  m_info.ShowRecord(record);
  m_setting.ShowRecord(record);
  const ComPtr<IGroup> object = m_services->Group(record.group);
  if (object) {
    if (!MayManage(RoleOf(object.get(), m_services->SelfUin()))) m_linkWindow.ShowWindow(SW_HIDE);
    (void)object->FetchAllMembersInfo(nullptr);
  } else {
    m_linkWindow.ShowWindow(SW_HIDE);
  }
  SelectPage(0);
}

void CDlgGroupOption::OnRecordReply(LONG code, IBaseData* data) {
  // A failed reply shows nothing and leaves the dialog as it is.
  if (code != GroupResult::Success || !data) return;
  GroupRecord record;
  record.mode = 1;
  (void)data->GetDword(u"dwGroupId", &record.group);
  (void)BaseData::GetStr(data, u"strGroupName", record.name);
  (void)BaseData::GetStr(data, u"strGroupJianjie", record.introduction);
  (void)data->GetDword(u"dwGroupOwnerUin", &record.owner);
  (void)data->GetDword(u"dwGroupOption", &record.option);
  ShowFromRecord(record);
}

void CDlgGroupOption::OpenOnPage(LONG page) { ShowForGroup(m_group, page); }

void CDlgGroupOption::InitFromRequest(LONG page, DWORD group, DWORD owner, const QString& name,
                                      const QString& introduction, DWORD option) {
  // The page argument becomes the first field of the record and does not select a page;
  // ShowFromRecord opens index 0.
  ShowFromRecord({page, group, owner, name, introduction, option});
}

void CDlgGroupOption::OnPageChanged() {
  m_apply.EnableWindow(TRUE);
  m_modified = true;
}

void CDlgGroupOption::Save() {
  const ComPtr<IGroup> group = m_services->Group(m_group);
  ComPtr<IBaseData> data;
  if (group) (void)group->GetInfo(data.Put());
  const int role = RoleOf(group.get(), m_services->SelfUin());

  // A user who may not manage the group has only the setting page collected, and no group or
  // member change is sent. There is no reply to wait for, so Apply and OK finish right here.
  if (!MayManage(role)) {
    (void)m_setting.Collect(data.get(), false);
    if (m_applying) {
      m_apply.EnableWindow(FALSE);
      m_closing = false;
      m_applying = false;
      return;
    }
    if (m_closing) {
      m_closing = false;
      close();
    }
    return;
  }
  // Checked before anything is sent, so an empty name stops the whole save. Both flags are cleared
  // to keep the dialog open, and page 0 comes up because it holds the name field.
  if (!m_info.Collect(data.get())) {
    if (m_applying) m_apply.EnableWindow(TRUE);
    m_closing = false;
    m_applying = false;
    SelectPage(0);
    return;
  }
  (void)m_setting.Collect(data.get(), true);
  if (!group || !data) return;

  // Only what the user changed on the member page goes out, so members who joined since
  // the page loaded stay.
  const PendingMemberEdits& edits = m_member.Edits();
  m_membersFailed = false;
  // Copies of what goes out now. The replies confirm just these numbers, so edits the user makes
  // while the requests run stay pending.
  m_sentDeleted = edits.Deleted();
  m_sentAdded = edits.Added();
  SendMemberChange(m_sentDeleted, &IGroup::DeleteGroupMembers, group.get(), *m_deleteSink, u"删除成员失败!"_s);
  SendMemberChange(m_sentAdded, &IGroup::AddGroupMembers, group.get(), *m_addSink, u"添加成员失败!"_s);

  // Reset before sending, or the success of an earlier save could let the dialog close before this
  // reply is in.
  m_infoSaved = false;
  if (FAILED(group->ModifyGroupInfo(data.get(), m_infoSink->Group())))
    (void)m_services->MessageBox(u"网络连接超时，请重试！\n(错误码:0x00000002)"_s, homedeck::kBoxOk, this);
}

void CDlgGroupOption::OnInfoReply(LONG code, IBaseData* data) {
  if (code != GroupResult::Success) {
    const QString text =
        ReplyRetCode(data) == kInvalidInfoCode ? m_services->Text(u"InvalidGroupInfo"_s) : u"群资料更新失败!"_s;
    (void)m_services->MessageBox(text, homedeck::kBoxOk, this);
    return;
  }
  // After Apply the dialog stays open, so its caption is refreshed in case the group was renamed.
  if (m_applying) {
    m_applying = false;
    SetGroupCaption(m_services->GroupName(m_group));
    (void)RedrawWindow();
  }
  // Member changes that failed are still pending, so the dialog stays modified for them.
  m_modified = m_membersFailed;
  m_infoSaved = true;
  CloseWhenDone();
}

// The member pointer selects deletion or addition, so both share the same sending and failure
// handling. An empty list sends nothing and counts as nothing outstanding.
void CDlgGroupOption::SendMemberChange(const std::vector<DWORD>& uins,
                                       HRESULT (IGroup::*send)(IBaseArray*, IGroupRequestCallback*), IGroup* group,
                                       Sink& sink, const QString& failure) {
  if (uins.empty()) return;
  const ComPtr<IBaseArray> array = DwordArray(uins);
  // Only accepted requests are counted, as each reply handler takes one off. If the deletion is
  // accepted and the addition refused, the count is 1 and the refusal is reported at once.
  if (array && SUCCEEDED((group->*send)(array.get(), sink.Group())))
    ++m_membersOutstanding;
  else
    OnMemberReply(false, failure);
}

void CDlgGroupOption::OnMemberReply(bool succeeded, const QString& failure) {
  if (succeeded) {
    CloseWhenDone();
    return;
  }
  // The edits stay pending on the member page for the next save; the user closes again.
  m_membersFailed = true;
  m_modified = true;
  m_closing = false;
  m_apply.EnableWindow(TRUE);
  (void)m_services->MessageBox(failure, homedeck::kBoxOk, this);
}

void CDlgGroupOption::OnDeleteReply(LONG code, IBaseData*) {
  // Taken off before OnMemberReply, whose close check must already see this reply as received. The
  // test keeps the count from going below zero.
  if (m_membersOutstanding > 0) --m_membersOutstanding;
  if (code == GroupResult::Success) m_member.ConfirmDeleted(m_sentDeleted);
  OnMemberReply(code == GroupResult::Success, u"删除成员失败!"_s);
}

void CDlgGroupOption::OnAddReply(LONG code, IBaseData*) {
  if (m_membersOutstanding > 0) --m_membersOutstanding;
  if (code == GroupResult::Success) m_member.ConfirmAdded(m_sentAdded);
  OnMemberReply(code == GroupResult::Success, u"添加成员失败!"_s);
}

// Successful replies of all three kinds come here in whatever order they arrive, and the timer
// starts only when nothing is left to wait for.
void CDlgGroupOption::CloseWhenDone() {
  if (m_closing && m_infoSaved && MembersDone()) SetTimer(kCloseTimer, kCloseDelayMs);
}

void CDlgGroupOption::OnCloseTimer() {
  KillTimer(kCloseTimer);
  // Checked again because another save may have started during the delay; Save clears m_infoSaved,
  // and the dialog then stays open.
  if (!m_infoSaved || !MembersDone()) return;
  m_modified = false;
  close();
}

void CDlgGroupOption::OnApply() {
  m_applying = true;
  m_apply.EnableWindow(FALSE);
  Save();
}

void CDlgGroupOption::OnOK() {
  if (!m_modified) {
    close();
    return;
  }
  // Set before Save, which may finish at once for a user without management rights and looks at
  // this flag.
  m_closing = true;
  Save();
}

void CDlgGroupOption::OnCancel() {
  if (m_modified) {
    // The close timer of an earlier save may close the dialog while the question is open.
    const auto save = port::ui::RunNested(
        this, [this] { return m_services->MessageBox(u"资料内容有修改，是否保存？"_s, homedeck::kBoxYesNo, this); });
    // The dialog may have been deleted during the question, so no member may be touched after
    // this.
    if (save.OwnerGone()) return;
    // S_OK is the answer yes. Any other answer goes on to close and drops the changes.
    if (*save == S_OK) {
      m_closing = true;
      Save();
      return;
    }
  }
  close();
}

void CDlgGroupOption::close() {
  // The object outlives its window for a short while, so the info reply is cut off now. The other
  // sinks are detached in the destructor.
  m_infoSink->Detach();
  KillTimer(kCloseTimer);
  m_services->ForgetGroupOption(m_group);
  m_pages.clear();
  m_pageList.ClearAll();
  m_current = -1;
  if (m_hWnd) DestroyWindow();
  // close is called from this dialog's own message handlers, which still have to return through
  // the object. Deleting it here would pull it away under them, so the deletion is posted to run
  // later.
  port::PostToMain(m_guard.get(), [this](QObject&) { port::ui::DeleteLater(this); });
}

void CDlgGroupOption::PaintHead(CDC* dc) {
  if (!dc) return;
  dc->FillSolidRect(CRect(2, 35, 120, 380), kBandColour);
  DrawZoomPicture(m_services->SkinFile(u"Main\\HeadFrame.png"_s), dc, 22, 50, 72, 72);
  CRgn clip;
  // The frame's corners are rounded by 2 pixels; the picture is clipped to its inner square.
  (void)clip.CreateRectRgn(25, 53, 92, 120);
  // Saving and restoring the device context removes the clip again, so later painting is not
  // confined to the picture's square.
  const int saved = dc->SaveDC();
  (void)dc->SelectClipRgn(&clip);
  const QString head = m_services->GroupHeadFile(m_group);
  // A group whose picture file is the same as that of group 0 is drawn with the transparent
  // routine, any other picture plainly.
  if (head == m_services->GroupHeadFile(0))
    DrawTransparentBmp(head, dc, 25, 53, 66, 66);
  else
    DrawPicture(head, dc, 25, 53, 66, 66);
  (void)dc->RestoreDC(saved);
}

BOOL CDlgGroupOption::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdApply:
        OnApply();
        return TRUE;
      case kIdPageList: {
        const int item = m_pageList.GetCurSel();
        // Goes through the stored item data, because the list selection alone is not the page
        // index by definition.
        if (item >= 0) ShowPage(int(m_pageList.GetItemData(item)));
        return TRUE;
      }
      default:
        break;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

LRESULT CDlgGroupOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UM_GROUP_PAGE_CHANGED:
      OnPageChanged();
      return 0;
    case UM_GROUP_HEAD_LINK:
      m_services->GotoGroupHeadEdit(m_group);
      return 0;
    case WM_TIMER:
      if (wParam == kCloseTimer) {
        OnCloseTimer();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing the window counts as Cancel, so the question about unsaved changes appears here
      // too.
      OnCancel();
      return 0;
    case WM_ERASEBKGND:
      // The base call is evaluated first as an argument, so the head picture is painted over the
      // erased background and not wiped out by it.
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam),
                                 [&] { PaintHead(reinterpret_cast<CDC*>(wParam)); });
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

namespace homedeck::groupmgmt {

// Returns a dialog that later deletes itself through close, so the caller must not delete it as
// well. If the window cannot be created, the object is deleted here and null is returned.
homedeck::GroupOptionDialog* NewGroupOptionDialog(DWORD group, std::shared_ptr<GroupMgmtServices> services) {
  auto* dialog = new CDlgGroupOption(std::move(services));
  dialog->SetGroupNumber(group);
  if (!dialog->CreateDialog()) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

homedeck::GroupOptionDialog* NewGroupOptionDialog(DWORD group) {
  return NewGroupOptionDialog(group, NewCoreGroupMgmtServices());
}

}  // namespace homedeck::groupmgmt

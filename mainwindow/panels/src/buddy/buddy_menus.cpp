// The buddy panel's context menus and their commands, the folder-name editor's start and the
// discussion made from a folder.
#include <algorithm>

#include "buddy/buddy_panel.h"
#include "buddy/group_edit.h"
#include "buddy/panel_helpers.h"
#include "buddy/panel_menu.h"
#include "buddy/panel_services.h"
#include "dialogs/group_name_dlg.h"
#include "dialogs/message_dlg.h"
#include "dialogs/remark_dlg.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::panels;

namespace {

enum : UINT {
  kAddFolder = 100,
  kDeleteFolder = 101,
  kRenameFolder = 102,
  kFindContact = 103,
  kHeadMode = 113,
  kHeadBig = 114,
  kHeadSmall = 115,
  kFolderDiscuss = 116,
  kOwnInfo = 117,
  kOwnZone = 118,
};

std::unique_ptr<PanelMenu> HeadModeMenu(PanelServices& services, int headMode) {
  auto sub = std::make_unique<PanelMenu>(services);
  sub->Add(kHeadBig, u"ContactHeadModeBig"_s, false, headMode != 1);
  sub->Add(kHeadSmall, u"ContactHeadModeSmall"_s, false, headMode == 1);
  return sub;
}

}  // namespace

void CBuddyPanel::OnBlankRClick(int x, int y) {
  HideCardLater(false);
  KillTimer(kShowCardTimer);
  PanelMenu menu(services());
  menu.Add(kAddFolder, u"ContactFolderAdd"_s, ownOffline());
  menu.AddPopup(HeadModeMenu(services(), m_headMode), kHeadMode, u"ContactHeadMode"_s);
  CPoint screen(x, y);
  ClientToScreen(&screen);
  (void)runBlankCommand(menu.Run(this, screen));
}

bool CBuddyPanel::runBlankCommand(UINT id) {
  switch (id) {
    case kAddFolder:
      AddFolderByDialog();
      return true;
    case kHeadBig:
      SetHeadMode(2);
      return true;
    case kHeadSmall:
      SetHeadMode(1);
      return true;
    default:
      return false;
  }
}

void CBuddyPanel::ShowContactMenu(DWORD uin, CWnd* owner, int x, int y) {
  int row = -1, index = -1;
  if (!FindItem(uin, row, index)) return;
  PanelMenu menu(services());
  if (uin == services().SelfUin()) {
    menu.Add(kOwnInfo, u"ContactViewOwnerInfo"_s);
    menu.Add(kOwnZone, u"ContactGotoZone"_s);
  } else {
    const bool offline = ownOffline();
    auto moveTo = std::make_unique<PanelMenu>(services());
    for (int r = 0; r < int(m_folders.size()); ++r) {
      const tagListFolder& folder = m_folders[r];
      if (r == row || folder.window1 || folder.window2 || folder.name == u"最近联系人"_s) continue;
      moveTo->AddTextItem(kContactMoveBase + UINT(r), folder.name);
    }
    AddBuddyEntries(menu, services(), uin, offline, std::move(moveTo));
    AddRecordEntries(menu);
  }
  // The move-to commands name rows; the menu runs its own loop, where folders may come or go,
  // so each row's folder is taken now and its row found again afterwards.
  std::vector<int> folderIds;
  for (const tagListFolder& folder : m_folders) folderIds.push_back(folder.folderId);
  UINT command = menu.Run(owner ? owner : this, CPoint(x, y));
  if (command >= kContactMoveBase && command - kContactMoveBase < folderIds.size()) {
    const int now = FindFolder(folderIds[command - kContactMoveBase]);
    if (now < 0) return;
    command = kContactMoveBase + UINT(now);
  }
  if (command) RunContactCommand(command, uin);
}

void CBuddyPanel::RunContactCommand(UINT id, DWORD uin) {
  if (RunBuddyPageCommand(services(), id, uin)) return;
  switch (id) {
    case kContactSendMessage:
      if (uin != services().SelfUin()) OpenChat(uin);
      break;
    case kContactDelete:
      ConfirmDeleteFriend(uin);
      break;
    case kContactRemark: {
      CDlgReMark dialog;
      dialog.m_dwUin = uin;
      dialog.m_nModal = 1;
      (void)services().RunModal(dialog);
      break;
    }
    case kContactPutOut:
      homedeck::panels::TogglePutOut(services(), uin);
      if (widget()) Invalidate();
      break;
    case kOwnInfo:
      services().ShowSelfInfo();
      break;
    case kOwnZone:
      services().GotoSelfPage();
      break;
    default:
      if (id >= kContactMoveBase && IsValidFolder(int(id - kContactMoveBase)) && m_page)
        (void)m_page->MoveContact(uin, DWORD(m_folders[id - kContactMoveBase].folderId));
      break;
  }
}

void CBuddyPanel::ConfirmDeleteFriend(DWORD uin) {
  if (homedeck::panels::ConfirmDeleteFriend(services(), this, uin) && m_page) (void)m_page->DeleteBuddy(uin);
}

void CBuddyPanel::ShowFolderMenu(int folder, int x, int y) {
  if (!IsValidFolder(folder)) return;
  const int id = m_folders[folder].folderId;
  const bool offline = ownOffline();
  PanelMenu menu(services());
  menu.AddPopup(HeadModeMenu(services(), m_headMode), kHeadMode, u"ContactHeadMode"_s);
  menu.Add(kFolderDiscuss, u"ContactFolderDiscuss"_s, offline);
  menu.Add(kAddFolder, u"ContactFolderAdd"_s, offline);
  menu.Add(kDeleteFolder, u"ContactFolderDel"_s, offline || id == 1 || id == kRecentFolderId);
  menu.Add(kRenameFolder, u"ContactFolderRename"_s, offline);
  menu.Add(kFindContact, u"ContactFolderAddContact"_s, offline);
  const UINT command = menu.Run(this, CPoint(x, y));
  // The menu ran its own loop, where folders may have come or gone: the row is found again.
  if (command) RunFolderCommand(command, FindFolder(id));
}

void CBuddyPanel::RunFolderCommand(UINT id, int folder) {
  if (!IsValidFolder(folder) || runBlankCommand(id)) return;
  switch (id) {
    case kDeleteFolder:
      if (m_page) (void)m_page->DeleteFolder(DWORD(m_folders[folder].folderId));
      break;
    case kRenameFolder:
      BeginRenameFolder(folder);
      break;
    case kFindContact:
      services().ShowFindDlg(1);
      break;
    case kFolderDiscuss:
      DiscussFromFolder(folder);
      break;
    default:
      break;
  }
}

void CBuddyPanel::DiscussFromFolder(int folder) {
  const auto& items = m_folders[folder].items;
  const int count = int(items.size());
  if (count == 0 || (count == 1 && items.front().id == services().SelfUin())) return;
  if (count > kDiscussLimit) {
    (void)services().MessageBox(u"提示"_s, u"选择的人数超过100人上限!"_s, homedeck::dialogs::kKindOk);
    return;
  }
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> members;
  if (!BaseData::CreateData(request.put()) || FAILED(request->CreateArray(u"arCreateDiscMemList", members.put())) ||
      !members)
    return;
  (void)request->SetStr(u"strDiscussName", u"");
  for (const tagListItem& item : items) {
    ComPtr<IBaseData> member;
    if (FAILED(members->CreateData(member.put())) || !member) return;
    (void)member->SetDword(u"dwMemUin", item.id);
    (void)member->SetByte(u"@cRelation", 0);
    (void)member->SetDword(u"dwGroupId", 0);
  }
  services().CreateDiscuss(request.get());
}

void CBuddyPanel::AddFolderByDialog() {
  SetFocus();
  CDlgGroupName dialog(u"添加分组"_s, u"请输入分组名"_s, this);
  if (services().RunModal(dialog) == IDOK && m_page) (void)m_page->AddFolder(dialog.GetGroupName());
}

void CBuddyPanel::BeginRenameFolder(int folder) {
  if (!IsValidFolder(folder)) return;
  m_folderEdit.reset();
  CRect place = m_folders[folder].headerRect;
  place.left += 13;
  place.top += 1 - m_scrollOffset;
  place.bottom -= m_scrollOffset + 5;
  m_folderEdit = std::make_unique<CGroupEdit>(services());
  if (!m_folderEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, CGroupEdit::kControlId)) {
    m_folderEdit.reset();
    return;
  }
  m_folderEdit->SetLimitText(CGroupEdit::kTextLimit);
  m_folderEdit->SetFolderId(DWORD(m_folders[folder].folderId));
  m_folderEdit->SetRename(true);
  m_folderEdit->ApplyFont();
  m_folderEdit->SetInitialText(m_folders[folder].name);
  m_folderEdit->SetFocus();
}

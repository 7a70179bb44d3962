/*
 * Holds the list, menu and miniblog steps as free functions without state of their own. Callers
 * pass in the list, menu or services to work on, and changes go straight back through those. Menu
 * building and command handling meet in the ContactCommand ids: an id added by the entry functions
 * returns to RunBuddyPageCommand or to the panel.
 */
#include "buddy/panel_helpers.h"

#include <algorithm>
#include <vector>

#include "buddy/panel_menu.h"
#include "buddy/panel_services.h"
#include "dialogs/message_dlg.h"
#include "homedeck/contact_list_ctrl.h"
#include "port/ui/tooltip.h"

using namespace Qt::StringLiterals;

namespace homedeck::panels {

namespace {
constexpr int kTipTextLimit = 52;
}  // namespace

void ShowListTip(CContactListCtrl& list, const CRect& area, const QString& text, int width) {
  CToolTipCtrl* tip = list.GetToolTip();
  if (!tip || !tip->GetSafeHwnd()) return;
  CRect place = area;
  // Turns content coordinates into client ones: with a scroll offset of 300, a row at 500 gets its
  // tip at 200.
  place.OffsetRect(0, -list.m_scrollOffset);
  // The same tool id is used for every row, so the previous tool goes first.
  tip->DelTool(&list, CContactListCtrl::kToolId);
  tip->AddTool(&list, text, &place, CContactListCtrl::kToolId);
  tip->SetMaxTipWidth(width);
  tip->Activate(TRUE);
}

QString MiniBlogTip(PanelServices& services, DWORD uin) {
  QString text = services.Text(u"Tip_NewBlog_Content"_s);
  if (const auto unread = services.UnreadMiniBlog(uin)) text += services.MiniBlogText(*unread);
  // A text of 60 characters becomes 55 with the dots, while one of exactly 52 stays whole.
  if (text.size() > kTipTextLimit) text = text.left(kTipTextLimit) + u"..."_s;
  return text;
}

void TogglePutOut(PanelServices& services, DWORD uin) {
  if (!services.HasSettings()) return;
  std::vector<DWORD> list = services.PutOutList();
  // Erasing removes every copy of the Uin, so a duplicate cannot keep the contact put out.
  if (services.IsPutOut(uin))
    std::erase(list, uin);
  else
    list.push_back(uin);
  services.SetPutOutList(list);
}

bool ConfirmDeleteFriend(PanelServices& services, CWnd* parent, DWORD uin) {
  const QString text = u"你确定要删除以下好友吗?\r\n%1(%2)"_s.arg(services.ContactName(uin), QString::number(uin));
  CMessageDlg box(parent);
  box.SetContent(u"删除好友"_s, text, homedeck::dialogs::kKindOkCancel, 0);
  return services.RunModal(box) == IDOK;
}

void DrawFlashingItems(CContactListCtrl& list, CDC* dc) {
  // Row rectangles are in content coordinates, so the view is too. At offset 300 and height 400 it
  // spans 300 to 700: a row from 690 to 740 is drawn, one starting at 700 is not.
  const int top = list.m_scrollOffset;
  const int bottom = top + list.ClientHeight();
  for (tagListFolder& row : list.m_folders) {
    if (row.collapsed) continue;
    for (tagListItem& entry : row.items)
      if (entry.flashFlag && entry.rowRect.top < bottom && top < entry.rowRect.bottom) list.DrawItem(entry, dc, TRUE);
  }
}

void AddBuddyEntries(PanelMenu& menu, PanelServices& services, DWORD uin, bool offline,
                     std::unique_ptr<PanelMenu> moveTo) {
  menu.Add(kContactSendMessage, u"ContactSendMessage"_s, offline);
  // `moveTo` must not be null. An empty popup is not added and is freed when this function
  // returns.
  if (!moveTo->Empty()) menu.AddPopup(std::move(moveTo), kContactMoveTo, u"ContactMoveTo"_s, offline);
  menu.Add(kContactDelete, u"ContactDelContact"_s, offline);
  menu.Add(kContactUserPage, u"ContactGotoFriendWeb"_s);
  menu.Add(kContactMiniBlog, u"ContactGotoFriendMiniBlog"_s);
  menu.Add(kContactRemark, u"ContactModifyRemark"_s, offline);
  menu.Add(kContactPutOut, u"ContactPutOut"_s, offline, services.IsPutOut(uin));
}

void AddRecordEntries(PanelMenu& menu) {
  menu.AddSeparator();
  menu.Add(kContactMsgRecord, u"ContactMsgRecord"_s);
  menu.Add(kContactViewInfo, u"ContactViewInfo"_s);
}

// On false nothing was done, and the calling panel has to handle the id itself.
bool RunBuddyPageCommand(PanelServices& services, UINT id, DWORD uin) {
  switch (id) {
    case kContactMiniBlog:
      // With nothing unread the marking is skipped, but the page still opens.
      if (const auto unread = services.UnreadMiniBlog(uin)) services.MarkMiniBlogRead(*unread);
      services.GotoMiniBlog(uin);
      return true;
    case kContactMsgRecord:
      services.ShowMsgRecord(u"我的好友"_s, uin);
      return true;
    case kContactViewInfo:
      services.ShowContactInfo(uin, 1);
      return true;
    case kContactUserPage:
      services.GotoUserPage(uin);
      return true;
    default:
      return false;
  }
}

}  // namespace homedeck::panels

// Steps the buddy and recent panels share: the item tool tip, the miniblog tip text, the
// put-out toggle, the delete-friend confirmation, the blink step of flashing items and the
// entries and commands of a buddy's menu.
#pragma once

#include <memory>

#include <QString>

#include "port/types.h"

class CContactListCtrl;
class CDC;
class CWnd;

namespace homedeck::panels {

class PanelMenu;
class PanelServices;

// The commands of a contact's menu in the buddy and recent panels.
enum ContactCommand : UINT {
  kContactSendMessage = 104,
  kContactMoveTo = 106,
  kContactDelete = 107,
  kContactMiniBlog = 108,
  kContactRemark = 109,
  kContactPutOut = 110,
  kContactMsgRecord = 111,
  kContactViewInfo = 112,
  kContactUserPage = 119,
  // The move-to entries: this plus the entry's index.
  kContactMoveBase = 500,
};

// Points the list's tool (19066) at `area` (content coordinates), with the text and the most
// width, and activates the tip.
void ShowListTip(CContactListCtrl& list, const CRect& area, const QString& text, int width);
// "Tip_NewBlog_Content" and the contact's unread miniblog text, cut to 52 characters and "...".
QString MiniBlogTip(PanelServices& services, DWORD uin);
// Takes the Uin out of the put-out list or appends it; nothing without the settings service.
void TogglePutOut(PanelServices& services, DWORD uin);
// Asks "删除好友" with the contact's name and Uin; true when the user confirmed.
bool ConfirmDeleteFriend(PanelServices& services, CWnd* parent, DWORD uin);
// Draws the flashing items of open rows that are in view again into `dc`.
void DrawFlashingItems(CContactListCtrl& list, CDC* dc);
// A buddy's menu entries from sending a message to the put-out switch, the move-to popup only
// when it has entries; offline all but the web pages are grayed.
void AddBuddyEntries(PanelMenu& menu, PanelServices& services, DWORD uin, bool offline,
                     std::unique_ptr<PanelMenu> moveTo);
// A separator, the message record and the contact's info.
void AddRecordEntries(PanelMenu& menu);
// The buddy commands both panels run alike: the miniblog (its unread item marked read first),
// the message record, the info and the web page; false for any other command.
bool RunBuddyPageCommand(PanelServices& services, UINT id, DWORD uin);

}  // namespace homedeck::panels

// Steps the buddy and recent panels share: the item tool tip, the miniblog tip text, the
// put-out toggle, the delete-friend confirmation and the blink step of flashing items.
#pragma once

#include <QString>

#include "port/types.h"

class CContactListCtrl;
class CDC;
class CWnd;

namespace homedeck::panels {

class PanelServices;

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

}  // namespace homedeck::panels

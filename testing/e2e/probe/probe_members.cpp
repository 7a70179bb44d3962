/*
 * Searches the visible top-level windows for two kinds of control and describes each as one JSON
 * entry. A member list is recognised by its type name, a room tree by the interface it implements;
 * the search then adds the window's title and whether the control is visible.
 */
#include "probe_members.h"

#include <QJsonArray>
#include <QWidget>

#include "port/ui/wnd.h"
#include "probe_windows.h"
#include "talkpane/lecture/member_list.h"
#include "talkpane/lecture/room_tree_content.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// The mangled name of the member list control.
constexpr char kMemberListType[] = "11CMemberList";

QJsonObject memberList(const CMemberList& list) {
  QJsonArray members;
  for (const MemberItem& item : list.Items()) members.append(qint64(item.uin));
  return {{u"caption"_s, list.Caption()}, {u"members"_s, members}};
}

// A room tree lists the group's members and, in display order, its rooms with the members
// shown in each and their rows ([x, y, width, height] in the window's coordinates).
QJsonObject roomTree(talkpane::IRoomTreeContent& tree, const QWidget& control, const QWidget& window) {
  const talkpane::RoomTreeContent content = tree.Content();
  QJsonArray members;
  // Widened to 64 bits, so a number above 2147483647 does not turn negative.
  for (DWORD uin : content.members) members.append(qint64(uin));
  QJsonArray rooms;
  for (const talkpane::RoomTreeContent::Room& room : content.rooms) {
    QJsonArray inRoom;
    for (DWORD uin : room.members) inRoom.append(qint64(uin));
    // A row at (0, 40) of a tree lying at (12, 100) in the window is given as (12, 140).
    const QPoint at = control.mapTo(&window, room.row.topLeft());
    const QJsonArray row{at.x(), at.y(), room.row.width(), room.row.height()};
    rooms.append(
        QJsonObject{{u"id"_s, qint64(room.id)}, {u"name"_s, room.name}, {u"members"_s, inRoom}, {u"row"_s, row}});
  }
  return {{u"members"_s, members}, {u"rooms"_s, rooms}};
}

}  // namespace

QJsonObject memberLists() {
  QJsonArray found;
  for (QWidget* window : topLevelWindows()) {
    if (!window->isVisible()) continue;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      CWnd* wnd = port::ui::WindowOf(child);
      // Only the control's own widget passes, so inner widgets that resolve to the same control do
      // not list it twice.
      if (!wnd || wnd->Widget() != child) continue;
      QJsonObject entry;
      // The static_cast relies on this name check having matched.
      if (derivesFrom(&typeid(*wnd), kMemberListType))
        entry = memberList(*static_cast<const CMemberList*>(wnd));
      else if (auto* tree = dynamic_cast<talkpane::IRoomTreeContent*>(wnd))
        entry = roomTree(*tree, *child, *window);
      else
        continue;
      entry.insert(u"window"_s, titleOf(window));
      // Lists hidden inside a visible window are reported too; this value tells them apart.
      entry.insert(u"shown"_s, child->isVisible());
      found.append(entry);
    }
  }
  return {{u"ok"_s, true}, {u"lists"_s, found}};
}

}  // namespace zv_probe

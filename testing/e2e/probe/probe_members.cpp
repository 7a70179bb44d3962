#include "probe_members.h"

#include <QJsonArray>
#include <QWidget>

#include "port/ui/wnd.h"
#include "probe_windows.h"
#include "talkpane/lecture/member_list.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// The mangled names of the member list control and the room tree.
constexpr char kMemberListType[] = "11CMemberList";
constexpr char kRoomTreeType[] = "12CRoomTreeWnd";

QJsonObject memberList(const CMemberList& list) {
  QJsonArray members;
  for (const MemberItem& item : list.Items()) members.append(qint64(item.uin));
  return {{u"caption"_s, list.Caption()}, {u"members"_s, members}};
}

// A room tree lists the group's members and, in display order, its rooms with the members
// shown in each.
QJsonObject roomTree(const CRoomTreeWnd& tree) {
  QJsonArray members;
  for (DWORD uin : tree.Members()) members.append(qint64(uin));
  QJsonArray rooms;
  for (const lecture::VisibleRoom& room : tree.Rooms()) {
    if (!room.node) continue;
    QJsonArray inRoom;
    for (DWORD uin : room.node->info.members) inRoom.append(qint64(uin));
    rooms.append(QJsonObject{
        {u"id"_s, qint64(room.node->info.dwRoomId)}, {u"name"_s, room.node->info.strRoomName}, {u"members"_s, inRoom}});
  }
  return {{u"members"_s, members}, {u"rooms"_s, rooms}};
}

}  // namespace

QJsonObject memberLists() {
  QJsonArray found;
  for (QWidget* window : topLevelWindows()) {
    if (!window->isVisible()) continue;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      CWnd* wnd = port::ui::windowOf(child);
      if (!wnd || wnd->widget() != child) continue;
      QJsonObject entry;
      if (derivesFrom(&typeid(*wnd), kMemberListType))
        entry = memberList(*static_cast<const CMemberList*>(wnd));
      else if (derivesFrom(&typeid(*wnd), kRoomTreeType))
        entry = roomTree(*static_cast<const CRoomTreeWnd*>(wnd));
      else
        continue;
      entry.insert(u"window"_s, titleOf(window));
      entry.insert(u"shown"_s, child->isVisible());
      found.append(entry);
    }
  }
  return {{u"ok"_s, true}, {u"lists"_s, found}};
}

}  // namespace zv_probe

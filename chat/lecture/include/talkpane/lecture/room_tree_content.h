// What a group's room tree shows: the group's members and, in display order, its rooms with
// the members shown in each and where each room's row lies. Read by tools that look at the
// windows from outside.
#pragma once

#include <vector>

#include <QRect>
#include <QString>

#include "port/types.h"

namespace talkpane {

struct RoomTreeContent {
  struct Room {
    DWORD id = 0;
    QString name;
    std::vector<DWORD> members;
    QRect row;  // in the tree's client coordinates, as scrolled now
  };
  std::vector<DWORD> members;
  std::vector<Room> rooms;
};

class IRoomTreeContent {
 public:
  virtual RoomTreeContent Content() = 0;

 protected:
  virtual ~IRoomTreeContent() = default;
};

}  // namespace talkpane

// Painting of the room tree: room rows with their state icon and (online/total) counts, member
// rows with role, room-status icon, head picture, status badge and name, over the hover and
// selection marks.
#pragma once

#include "port/ui/gdi.h"
#include "shared/service_source.h"

class CRoomTreeWnd;
struct IGroup;

namespace lecture {

struct VisibleRoom;

class RoomTreePainter {
 public:
  // The tree owns its painter and outlives it; a paint reads the rows, the hover and the
  // selection as the tree's last layout left them.
  RoomTreePainter(const CRoomTreeWnd& tree, ServiceSource services);

  // `group` gives the members' roles in group mode; null leaves them out.
  void Paint(CDC* dc, const CRect& client, bool groupMode, IGroup* group);

 private:
  struct Pass {
    CDC* dc;
    CRect band;  // the rows' part that shows, in tree coordinates
    bool groupMode;
    IGroup* group;
  };

  void PaintRoom(const Pass& pass, int index);
  void PaintMember(const Pass& pass, const VisibleRoom& visible, int index);
  bool IsSelected(int room, int item) const;

  const CRoomTreeWnd& m_tree;
  ServiceSource m_services;  // where the head pictures are found
  CFont m_font;
};

}  // namespace lecture

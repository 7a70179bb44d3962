#include "dialogs/dialog_buttons.h"

#include "port/ui/wnd.h"

namespace homedeck::dialogs {

CRect RightButtonRect(CSize client) { return {client.cx - 77, client.cy - 29, client.cx - 7, client.cy - 5}; }

void PlaceButtons(CWnd& dialog, CWnd& right, CWnd* left) {
  CRect client;
  dialog.GetClientRect(&client);
  CRect rect = RightButtonRect(client.Size());
  right.MoveWindow(rect);
  if (!left) return;
  rect.OffsetRect(-74, 0);
  left->MoveWindow(rect);
}

}  // namespace homedeck::dialogs

/*
 * Computes button places from the client size at the moment of the call, so a dialog resized later
 * has to place its buttons again.
 */
#include "dialogs/dialog_buttons.h"

#include "lookkit/button_ex.h"
#include "port/ui/wnd.h"

using namespace Qt::StringLiterals;

namespace homedeck::dialogs {

CRect RightButtonRect(CSize client) { return {client.cx - 77, client.cy - 29, client.cx - 7, client.cy - 5}; }

void PlaceButtons(CWnd& dialog, CWnd& right, CWnd* left) {
  CRect client;
  dialog.GetClientRect(&client);
  CRect rect = RightButtonRect(client.Size());
  right.MoveWindow(rect);
  if (!left) return;
  // In a 260 × 130 client the right button spans 183 to 253 and the left one 109 to 179, which
  // leaves 4 pixels between them.
  rect.OffsetRect(-74, 0);
  left->MoveWindow(rect);
}

void MakeOkCancel(CWnd& dialog, CButtonEx& ok, CButtonEx& cancel) {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)ok.Create(u"确定"_s, child, CRect(0, 0, 70, 24), &dialog, IDOK);
  (void)cancel.Create(u"取消"_s, child, CRect(0, 0, 70, 24), &dialog, IDCANCEL);
  ok.SetDefaultBitmaps();
  cancel.SetDefaultBitmaps();
  PlaceButtons(dialog, cancel, &ok);
}

}  // namespace homedeck::dialogs

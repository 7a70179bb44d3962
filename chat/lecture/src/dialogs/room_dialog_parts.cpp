/*
 * Builds the controls the room dialogs have in common and shows their messages through the main
 * window manager. Button positions are worked out in PlaceOkCancel alone, which MakeOkCancel calls
 * after creating both buttons at the origin.
 */
#include "dialogs/room_dialog_parts.h"

#include "interfaces/homedeck.h"
#include "lookkit/button_ex.h"
#include "port/ui/static.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace lecture {

namespace {
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 24;
}  // namespace

void MakeOkCancel(CWnd& dialog, CButtonEx& ok, CButtonEx& cancel) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)ok.Create(u"确定"_s, style, CRect(0, 0, kButtonWidth, kButtonHeight), &dialog, IDOK);
  (void)cancel.Create(u"取消"_s, style, CRect(0, 0, kButtonWidth, kButtonHeight), &dialog, IDCANCEL);
  ok.SetDefaultBitmaps();
  cancel.SetDefaultBitmaps();
  PlaceOkCancel(dialog, ok, cancel);
}

void PlaceOkCancel(CWnd& dialog, CButtonEx& ok, CButtonEx& cancel) {
  CRect client;
  dialog.GetClientRect(&client);
  // In a 386 × 222 client area Cancel lands at (309, 193) and OK at (235, 193), with 4 pixels
  // between them and 5 below.
  cancel.MoveWindow(client.right - 77, client.bottom - 29, kButtonWidth, kButtonHeight);
  ok.MoveWindow(client.right - 151, client.bottom - 29, kButtonWidth, kButtonHeight);
}

void MakeLabel(CStatic& label, const QString& text, const RECT& rect, CWnd* parent) {
  (void)label.Create(text, WS_CHILD | WS_VISIBLE, rect, parent);
}

void ShowPrompt(const ServiceSource& services, const QString& text) {
  if (const ComPtr<IHomedeckMgr> homedeck = FindService<IHomedeckMgr>(services))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, nullptr);
}

}  // namespace lecture

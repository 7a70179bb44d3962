/*
 * Draws a contact's head picture, opens the contact's information on a press, and measures the
 * name and sign with the font of their control. The functions keep no state of their own: each
 * gets the services, rectangles or controls it needs from the caller. A rectangle from NameArea is
 * in the dialog's client coordinates, as HandleContactMouse expects for its name area.
 */
#include "addbuddy/contact_head.h"

#include <QFontMetrics>
#include <QWidget>

#include "addbuddy/contact_lines.h"
#include "interfaces/contact_info.h"
#include "interfaces/homedeck.h"
#include "kernel/web/display_files.h"
#include "lookkit/drawing.h"
#include "port/ui/static.h"
#include "port/ui/tooltip.h"
#include "port/ui/winuser.h"
#include "shared/field_read.h"
#include "storage/file_view.h"

namespace sundrix::dialogs {

void DrawContactHead(const ServiceSource& lookUp, DWORD uin, CDC* dc, const CRect& box) {
  const auto infos = FindService<IContactInfoCore>(lookUp);
  ComPtr<IBaseData> info;
  if (!dc || !infos || FAILED(infos->GetContactInfo(uin, 1, info.Put())) || !info) return;
  const int head = BaseData::ReadWord(info.get(), u"wHeadIndex");
  const QString picture = StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(lookUp, uin, head));
  DrawPicture(picture, dc, box.left, box.top, box.Width(), box.Height());
}

bool HandleContactMouse(const ServiceSource& lookUp, DWORD uin, UINT message, LPARAM lParam, const CRect& head,
                        const CRect& name) {
  // These macros keep the sign of the coordinates, which can be negative while the mouse is
  // captured outside the window.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (!head.PtInRect(point) && !name.PtInRect(point)) return false;
  if (message == WM_MOUSEMOVE) {
    (void)SetCursor(LoadCursor(nullptr, IDC_HAND));
    // The move is reported as unused, so the dialog's own mouse handling still sees it.
    return false;
  }
  if (message != WM_LBUTTONDOWN) return false;
  if (const auto homedeck = FindService<IHomedeckMgr>(lookUp)) (void)homedeck->ShowContactInfo(uin, 0);
  return true;
}

CRect NameArea(CWnd& dialog, CWnd& info, const QString& name) {
  // Without a widget there is no font to measure; the empty rectangle contains no point, so the
  // name then reacts to nothing.
  if (!info.Widget()) return {};
  CRect area;
  info.GetWindowRect(&area);
  dialog.ScreenToClient(&area);
  const QFontMetrics metrics(info.Widget()->font());
  return CRect(area.TopLeft(), CSize(metrics.horizontalAdvance(name), metrics.height()));
}

void ShowSign(CStatic& line, CToolTipCtrl& tips, const QString& sign) {
  if (!line.Widget()) return;
  const QFontMetrics metrics(line.Widget()->font());
  CRect client;
  line.GetClientRect(&client);
  const QString shown = FitSign(
      sign, [&](const QString& text) { return metrics.horizontalAdvance(text); }, client.Width());
  line.SetWindowText(shown);
  // The old tip is removed first, so a sign that now fits does not keep the tip of an earlier,
  // longer one.
  tips.DelTool(&line);
  if (shown != sign) (void)tips.AddTool(&line, sign);
}

}  // namespace sundrix::dialogs

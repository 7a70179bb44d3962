/*
 * Draws the strip above the member list and handles its link for shielding all members or lifting
 * the shield. A click in the link area sends the owner kMsgShieldAllMembers with 1 to shield or 0
 * to lift, and only shielding is confirmed first. m_allShielded chooses both the picture and the
 * direction but is not changed here.
 */
#include "members/mem_list_header.h"

#include <algorithm>

#include <QWidget>

#include "interfaces/homedeck.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "port/ui/nested_loop.h"
#include "shared/service_source.h"
#include "talkpane/lecture/member_list.h"

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kBackground = RGB(226, 229, 234);

// These macros keep the sign, so a point left of or above the header is negative and not a value
// near 65535.
POINT PointOfMessage(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// True when the user confirmed and `parent` is still there.
bool AskMainWindow(const ServiceSource& services, CWnd* parent) {
  const auto main = FindService<IHomedeckMgr>(services);
  // With nobody to ask, the answer counts as no and nothing is shielded.
  if (!main) return false;
  return port::ui::RunNested(parent, [&main, parent] {
           return main->ShowMessageBox(u"提示"_s, u"您真的要屏蔽群里的所有发言?"_s, homedeck::kBoxYesNo, parent);
         }).AnswerOr(E_FAIL) == S_OK;
}

}  // namespace

LRESULT CMemListHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // OnPaint fills the whole client area, so erasing first would only add flicker.
      return TRUE;
    case WM_PAINT:
      OnPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      return port::ui::AfterBase(CHeaderCtrl::WindowProc(message, wParam, lParam), [&] {
        if (QWidget* w = Widget()) {
          if (CRect(kLinkArea).PtInRect(PointOfMessage(lParam)))
            w->setCursor(Qt::PointingHandCursor);
          else
            w->unsetCursor();
        }
      });
    case WM_LBUTTONDOWN:
      return port::ui::AfterBase(CHeaderCtrl::WindowProc(message, wParam, lParam),
                                 [&] { OnLButtonDown(PointOfMessage(lParam)); });
    default:
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
  }
}

void CMemListHeader::OnPaint(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kBackground);
  LOGFONTW description{};
  description.lfHeight = 14;
  const QString face = u"宋体"_s;
  // The structure was zeroed above, so the copied name stays terminated.
  std::copy_n(face.utf16(), face.size(), description.lfFaceName);
  CFont font;
  (void)font.CreateFontIndirect(&description);
  CFont* previous = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  (void)dc->TextOut(5, 3, m_text);
  // The old font goes back in before the local one is destroyed.
  dc->SelectObject(previous);
  if (m_linkEnabled)
    DrawTransparentBmp(lookkit::SkinPath(m_allShielded ? u"Chat\\ListHeader1.bmp"_s : u"Chat\\ListHeader2.bmp"_s), dc,
                       86, 1, 70, 19);
}

void CMemListHeader::OnLButtonDown(POINT point) {
  if (!m_linkEnabled || !CRect(kLinkArea).PtInRect(point) || !m_owner) return;
  if (m_allShielded) {
    m_owner->SendMessage(talkpane::kMsgShieldAllMembers, 0, 0);
    return;
  }
  const bool confirmed = confirmShieldAll ? confirmShieldAll(this) : AskMainWindow(m_services, this);
  // The header may be gone once the question closes, so m_owner is read only after a yes.
  if (confirmed) m_owner->SendMessage(talkpane::kMsgShieldAllMembers, 1, 0);
}

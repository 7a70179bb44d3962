/*
 * Handles the window messages that both conversation windows treat alike and leaves the drawing,
 * resizing and close request to their overrides. Closing runs in two steps: RequestClose is called
 * for WM_CLOSE, and CloseSessionWhenAllowed asks the session and then removes it.
 */
#include "window/talk_dlg.h"

#include <utility>

#include "interfaces/chat_session.h"
#include "port/ui/after_base.h"
#include "port/ui/nested_loop.h"
#include "port/ui/winuser.h"
#include "window/input_tools.h"
#include "window/message_box_ops.h"
#include "window/splitter.h"

CTalkDlg::CTalkDlg(UINT templateId, CWnd* parent, int headerHeight, ServiceSource services)
    : CBaseDlg(templateId, parent), m_headerHeight(headerHeight), m_services(std::move(services)) {}

CTalkDlg::~CTalkDlg() = default;

void CTalkDlg::OpenFacePicker() {
  // Set only on success, so CloseFacePicker leaves alone a picker that this window did not open.
  if (talkpane::OpenFacePicker(m_services, this)) m_facePickerOpen = true;
}

void CTalkDlg::CloseFacePicker() {
  if (!m_facePickerOpen) return;
  talkpane::CloseFacePicker(m_services);
  m_facePickerOpen = false;
}

void CTalkDlg::CloseSessionWhenAllowed(const std::function<void(int, IBaseData*)>& send, CChatRichEdit* view,
                                       CChatRichEdit* input, DWORD key, LONG kind) {
  const auto allows = port::ui::RunNested(this, [&] { return talkpane::CloseQueryAllows(send, view, input); });
  // OwnerGone comes first: the window may have been destroyed while the question was open, and its
  // members must not be touched then.
  if (allows.OwnerGone() || !*allows) return;
  // Before the removal, since that can take this window away with its session.
  CloseFacePicker();
  if (const auto sessions = Service<IChatSessionMgr>()) (void)sessions->RemoveSession(key, kind);
}

LRESULT CTalkDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      return port::ui::AfterBase(CBaseDlg::WindowProc(message, wParam, lParam), [&] { OnResized(); });
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) DrawWindow(dc);
      // Nonzero tells the system that the background is done; the base class is not asked, so it
      // cannot paint over the drawing.
      return 1;
    case WM_CLOSE:
      RequestClose();
      // The base class does not see WM_CLOSE, so a refused close leaves the window standing.
      return 0;
    case WM_NCHITTEST:
      // The coordinates are on the screen and signed, as they are negative on a monitor left of or
      // above the primary one.
      return talkpane::HeaderAndStripHit(*this, CBaseDlg::WindowProc(message, wParam, lParam),
                                         CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), m_headerHeight,
                                         QuickbarRow());
    default:
      return CBaseDlg::WindowProc(message, wParam, lParam);
  }
}

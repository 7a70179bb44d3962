/*
 * Loads its picture and creates the hosted add box on WM_CREATE, paints the picture on WM_PAINT
 * and refits the box's search control on WM_SIZE. The picture and the box may each be missing, and
 * the window then works without that part.
 */
#include "questions/select_stk_wnd.h"

#include "lookkit/drawing.h"
#include "port/messages.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

namespace homedeck::stockpanels {
PickerAddBox::~PickerAddBox() = default;
}  // namespace homedeck::stockpanels

CSelectStkWnd::CSelectStkWnd(std::unique_ptr<homedeck::stockpanels::PickerAddBox> addBox)
    : m_addBox(std::move(addBox)) {}

CSelectStkWnd::~CSelectStkWnd() {
  // The box goes first, while the parent window it was created in can still exist.
  if (m_addBox) m_addBox->Destroy();
  if (m_hWnd) DestroyWindow();
}

LRESULT CSelectStkWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        // A background without colour key: the picture is drawn as it is.
        if (!m_background.LoadFromFile(lookkit::SkinPath(u"main\\select.bmp"_s), std::nullopt))
          m_background = CBitmap();
        CRect client;
        GetClientRect(&client);
        if (m_addBox && m_addBox->Create(this, client))
          if (CWnd* search = m_addBox->SearchControl()) (void)search->ShowWindow(SW_SHOW);
      });
    case WM_ERASEBKGND:
      // Nonzero reports the background as erased, so nothing is filled in before WM_PAINT draws
      // the picture.
      return 1;
    case WM_PAINT:
      // The device context comes in wParam as a CDC pointer; when it is null, nothing is drawn.
      if (auto* dc = reinterpret_cast<CDC*>(wParam); dc && !m_background.IsNull()) {
        CRect client;
        GetClientRect(&client);
        dc->DrawBitmap(client, m_background);
      }
      return 0;
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        CRect client;
        GetClientRect(&client);
        // A size message can come before the search control has a window, hence the checks.
        if (CWnd* search = m_addBox ? m_addBox->SearchControl() : nullptr; search && search->GetSafeHwnd())
          search->MoveWindow(client);
      });
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

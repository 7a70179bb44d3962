#include "port/ui/button.h"

#include "port/ui/gdi.h"

BOOL CButton::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("Button"), text, style, rect, parent, id);
}

int CButton::GetCheck() { return int(SendMessage(BM_GETCHECK)); }

void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }

void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto click = [this] {
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) m_check = BST_CHECKED;
    Invalidate();
    NotifyParent(BN_CLICKED);
  };
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      m_pushed = true;
      Invalidate();
      return 0;
    case WM_LBUTTONUP: {
      const bool wasPushed = std::exchange(m_pushed, false);
      Invalidate();
      CRect client;
      GetClientRect(&client);
      if (wasPushed && client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) click();
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_SPACE) click();
      return 0;
    case BM_CLICK:
      click();
      return 0;
    case BM_GETCHECK:
      return m_check;
    case BM_SETCHECK:
      m_check = int(wParam);
      Invalidate();
      return 0;
    case BM_GETSTATE:
      return m_check | (m_pushed ? 0x4 : 0);
    case BM_SETSTATE:
      m_pushed = wParam != 0;
      Invalidate();
      return 0;
    case BM_SETSTYLE:
      ModifyStyle(0xFFFF, DWORD(wParam & 0xFFFF));
      if (lParam) Invalidate();
      return 0;
    case WM_ENABLE:
      Invalidate();
      return 0;
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = UINT(GetDlgCtrlID());
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (m_pushed ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                         (GetFocus() == this ? ODS_FOCUS : 0);
        item.hwndItem = m_hWnd;
        item.hDC = dc;
        GetClientRect(&item.rcItem);
        DrawItem(&item);
      } else {
        paintPlain(dc);
      }
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CButton::paintPlain(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const DWORD type = GetStyle() & BS_TYPEMASK;
  CFont* old = dc->SelectObject(GetFont());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    const int top = (client.Height() - 13) / 2;
    const CRect box(0, top, 13, top + 13);
    dc->FillSolidRect(box, GetSysColor(COLOR_WINDOW));
    dc->Draw3dRect(box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    if (m_check) dc->FillSolidRect(CRect(3, top + 3, 10, top + 10), GetSysColor(COLOR_BTNTEXT));
    CRect text(client);
    text.left = 17;
    dc->DrawText(GetWindowText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  } else {
    dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc->Draw3dRect(client, GetSysColor(m_pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                   GetSysColor(m_pushed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    dc->DrawText(GetWindowText(), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc->SelectObject(old);
}

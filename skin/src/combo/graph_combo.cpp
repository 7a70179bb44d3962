/*
 * Draws a button and a combo box from bitmaps, with a separate picture for hovering. Both controls
 * use the same hover cycle: the first WM_MOUSEMOVE sets m_hovering, repaints and requests
 * WM_MOUSELEAVE, which undoes it. The button holds its own pictures, while the drop-down pictures
 * of the combo boxes are one static set that the constructor loads. A picture that failed to load
 * stays null and is skipped in painting.
 */
#include "lookkit/graph_combo.h"

#include <QComboBox>

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

BOOL CGraphButtonEx::Images::Load(Image which, const QString& path) {
  // The old picture goes first, so after a failed load the slot is empty and does not show the
  // previous one.
  bitmaps[which].DeleteObject();
  return bitmaps[which].LoadFromFile(path, kGraphKeyColour);
}

void CGraphButtonEx::Images::Delete() {
  for (CBitmap& bitmap : bitmaps) bitmap.DeleteObject();
}

void CGraphButtonEx::DrawItem(DRAWITEMSTRUCT* item) {
  CDC* dc = item->hDC;
  // The disabled picture takes priority over m_current, which the mouse messages keep up to date.
  const CBitmap& picture = m_images[(item->itemState & ODS_DISABLED) ? Disabled : m_current];
  const CRect rect(item->rcItem);
  if (!picture.IsNull()) dc->DrawBitmap(rect, picture);
  // With BS_BITMAP the picture stands alone and the window text is not drawn.
  if (GetStyle() & BS_BITMAP) return;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_textColour);
  dc->DrawText(GetWindowText(), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CGraphButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      return port::ui::AfterBase(CButton::WindowProc(message, wParam, lParam), [&] {
        // Repainting and the leave request happen on entry alone; later moves within the button
        // just set the hand cursor.
        if (!m_hovering) {
          m_hovering = true;
          m_current = Hover;
          RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
          TRACKMOUSEEVENT track;
          track.dwFlags = TME_LEAVE;
          track.hwndTrack = m_hWnd;
          TrackMouseEvent(&track);
        } else if (IsWindowEnabled()) {
          SetCursor(LoadCursor(nullptr, IDC_HAND));
        }
      });
    case WM_MOUSELEAVE:
      m_hovering = false;
      m_current = Normal;
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return 0;
    default:
      return CButton::WindowProc(message, wParam, lParam);
  }
}

CGraphComboBox::CGraphComboBox() {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  // Reloads the shared set, so creating a combo box also replaces pictures that an earlier
  // SetButtonBMP call chose. The normal picture serves for the disabled state too.
  SetButtonBMP(
      lookkit::SkinPath(u"public\\combobox\\combo-n.bmp"_s), lookkit::SkinPath(u"public\\combobox\\combo-d.bmp"_s),
      lookkit::SkinPath(u"public\\combobox\\combo-h.bmp"_s), lookkit::SkinPath(u"public\\combobox\\combo-n.bmp"_s));
}

CGraphComboBox::~CGraphComboBox() {
  // Must happen here, while messages sent during destruction can still reach this class's
  // WindowProc.
  if (m_hWnd) DestroyWindow();
}

BOOL CGraphComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CComboBox::Create(style, rect, parent, id)) return FALSE;
  // Index -1 addresses the selection field and not the rows of the drop-down list.
  SendMessage(CB_SETITEMHEIGHT, WPARAM(-1), 14);
  return TRUE;
}

CGraphButtonEx::Images& CGraphComboBox::m_butDrapdown() {
  // Built on first use and shared by the combo boxes, so a change made through one shows in the
  // others at their next paint.
  static CGraphButtonEx::Images images;
  return images;
}

void CGraphComboBox::SetButtonBMP(const QString& normal, const QString& dropped, const QString& hover,
                                  const QString& disabled) {
  CGraphButtonEx::Images& images = m_butDrapdown();
  images.Delete();
  (void)images.Load(CGraphButtonEx::Normal, normal);
  (void)images.Load(CGraphButtonEx::Down, dropped);
  (void)images.Load(CGraphButtonEx::Hover, hover);
  (void)images.Load(CGraphButtonEx::Disabled, disabled);
}

void CGraphComboBox::SetBkBmp(const QString& first, const QString& second, const QString& third) {
  const QString* paths[3] = {&first, &second, &third};
  for (int i = 0; i < 3; ++i) {
    CBitmap bitmap;
    // Loaded into a local bitmap first, so a failed load keeps the background set earlier.
    if (bitmap.LoadFromFile(*paths[i], std::nullopt)) m_background[i] = bitmap;
  }
}

void CGraphComboBox::OnCloseup() {
  Invalidate(FALSE);
  if (GetComboBox()) GetComboBox()->update();
  // Sent synchronously after the repaint was requested; the parent's handler runs before this
  // method returns.
  if (GetParent()) GetParent()->SendMessage(WM_GRAPHCOMBO_CLOSEUP, 0, 0);
}

void CGraphComboBox::PaintOver(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const bool dropped = SendMessage(CB_GETDROPPEDSTATE) != 0;
  const CBitmap& face = m_background[0];
  // The face spans the client width but keeps the height of its own bitmap.
  if (!face.IsNull()) dc->DrawBitmap(CRect(0, 0, client.Width(), face.Height()), face);
  const CGraphButtonEx::Images& button = m_butDrapdown();
  // Starts from disabled and picks the first state that applies: dropped down, then hovering, then
  // enabled.
  const CBitmap* picture = &button[CGraphButtonEx::Disabled];
  if (dropped)
    picture = &button[CGraphButtonEx::Down];
  else if (m_hovering)
    picture = &button[CGraphButtonEx::Hover];
  else if (IsWindowEnabled())
    picture = &button[CGraphButtonEx::Normal];
  // The button is a 20 pixel square at the right edge: a client width of 120 puts it at 100 to
  // 120.
  if (!picture->IsNull()) dc->DrawBitmap(CRect(client.right - 20, 0, client.right, 20), *picture);
  CFont* previous = dc->SelectObject(&m_font);
  CRect text = client;
  text.DeflateRect(4, 1);
  dc->DrawText(GetCurrentText(), text, DT_VCENTER | DT_SINGLELINE | DT_LEFT);
  // The DC belongs to the caller, so its font is put back.
  if (previous) dc->SelectObject(previous);
}

LRESULT CGraphComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // The guard limits the repaint and the leave request to the first move; WM_MOUSELEAVE clears
      // the flag, so the next entry starts again.
      if (!m_hovering) {
        m_hovering = true;
        if (GetComboBox()) GetComboBox()->update();
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
      }
      return 0;
    case WM_MOUSELEAVE:
      m_hovering = false;
      if (GetComboBox()) GetComboBox()->update();
      return 0;
    default:
      return CComboBox::WindowProc(message, wParam, lParam);
  }
}

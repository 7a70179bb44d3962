/*
 * Runs a tab button that paints itself from a picture strip and lets the user rename it in place.
 * A double-click lays a child edit over the button; Enter or the loss of focus hides the edit and
 * sends the typed name to the parent. The button does not take over the new name itself, so the
 * parent answers by calling SetButtonText if it accepts it. m_pushed holds the selected look:
 * pushing sets it and posts a message to the parent, and UnlockPushState clears it without a
 * message.
 */
#include "widgetry/self_stock_tab_button.h"

#include <QFontMetrics>
#include <QWidget>

#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "port/ui/edit.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

namespace {

// The rename edit tells the button when it loses the focus.
class RenameEdit final : public CEdit {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
      if (message == WM_KILLFOCUS) NotifyParent(EN_KILLFOCUS);
    });
  }
};

}  // namespace

CSelfStockTabButton::CSelfStockTabButton() = default;

CSelfStockTabButton::~CSelfStockTabButton() {
  // The window goes first, while the members and the base class still exist, so messages sent
  // during its destruction meet a whole object.
  if (m_hWnd) DestroyWindow();
}

BOOL CSelfStockTabButton::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CButtonEx::Create(text, style, rect, parent, id)) return FALSE;
  UpdateTip();
  return TRUE;
}

BOOL CSelfStockTabButton::SetBitmaps(const QString& normal, const QString& hover, const QString& pressed) {
  m_paths[0] = normal;
  m_paths[1] = hover;
  m_paths[2] = pressed;
  return CButtonEx::SetBitmaps(normal, hover, pressed) ? TRUE : FALSE;
}

// Compares the caption's width in the button's own font, or the widget's when none is set, with
// the full client width. Without a widget it answers true, which means no tip.
bool CSelfStockTabButton::CaptionFits() const {
  if (!Widget()) return true;
  CRect client;
  GetClientRect(&client);
  const QFont font = GetFont() ? GetFont()->GetQFont() : Widget()->font();
  return QFontMetrics(font).horizontalAdvance(GetWindowText()) <= client.Width();
}

void CSelfStockTabButton::UpdateTip() {
  // The tip depends on both text and width, so it is worked out again after creation, a new text
  // and WM_SIZE. A caption that fits gets an empty tip.
  m_tip = CaptionFits() ? QString() : GetWindowText();
  SetToolTip(m_tip);  // tips show plain text
}

void CSelfStockTabButton::SetButtonText(const QString& text) {
  SetWindowText(text);
  UpdateTip();
  Invalidate();
}

BOOL CSelfStockTabButton::IsShowToolTip() {
  // No tip appears over the edit while the user is renaming.
  if (GetEditState()) return FALSE;
  return CaptionFits() ? FALSE : TRUE;
}

void CSelfStockTabButton::PostPushed() {
  // Posted, so the parent handles it after the current message is done. LPARAM carries this
  // button's address, which must still be valid by then.
  if (CWnd* parent = GetParent()) parent->PostMessage(kMsgTabPushed, WPARAM(m_data), reinterpret_cast<LPARAM>(this));
}

// Selects this tab and tells the parent. Other tabs are not touched here; they lose the selected
// look through their own UnlockPushState.
void CSelfStockTabButton::SetPushState() {
  m_pushed = 1;
  Invalidate();
  PostPushed();
}

void CSelfStockTabButton::UnlockPushState() {
  m_pushed = 0;
  Invalidate();
}

CRect CSelfStockTabButton::GetEditRect() const {
  CRect client;
  GetClientRect(&client);
  // Leaves four pixels free on each side: a client area of 100 by 30 gives (4, 4, 96, 26).
  return CRect(4, 4, client.Width() - 4, client.Height() - 4);
}

// The edit is kept after the first renaming and merely hidden, so its visibility, not its
// existence, tells whether a renaming is running.
BOOL CSelfStockTabButton::GetEditState() const { return m_edit && m_edit->m_hWnd && m_edit->IsWindowVisible(); }

void CSelfStockTabButton::SetEditState() {
  CRect client;
  GetClientRect(&client);
  // The edit is made on the first renaming and reused later. When creation fails the pointer is
  // reset, so the next double-click tries again.
  if (!m_edit) {
    m_edit = std::make_unique<RenameEdit>();
    if (!m_edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | 0x100 | 0x200, GetEditRect(), this, kEditId)) {
      m_edit.reset();
      return;
    }
    m_edit->SetFont(GetFont());
    m_edit->SetLimitText(kNameLimit);
  }
  m_edit->SetWindowText(GetWindowText());
  // Selects the whole old name, so that typing replaces it.
  m_edit->SetSel(0, -1);
  // The button may have been resized since the edit was created, so a reused edit is fitted again
  // with the same margin as GetEditRect.
  m_edit->MoveWindow(4, 4, client.Width() - 8, client.Height() - 8);
  m_edit->ShowWindow(SW_SHOW);
  m_edit->SetFocus();
}

void CSelfStockTabButton::OnEditKillFocus() {
  // Enter and the focus loss both lead here. A call that finds the edit already hidden does
  // nothing, so the name is not sent a second time.
  if (!m_edit || !m_edit->IsWindowVisible()) return;
  QString name = m_edit->GetWindowText();
  if (name.isEmpty()) name = u"自选股"_s;
  m_edit->ShowWindow(SW_HIDE);
  m_pushed = 1;
  Invalidate();
  PostPushed();
  // Sent rather than posted, because WPARAM points to the local name; the parent must copy the
  // text before it returns.
  if (CWnd* parent = GetParent())
    parent->SendMessage(kMsgTabRenamed, reinterpret_cast<WPARAM>(&name), reinterpret_cast<LPARAM>(this));
}

BOOL CSelfStockTabButton::PreTranslateMessage(MSG* msg) {
  if (msg && m_edit && msg->hwnd == m_edit->m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    // Hiding the edit ends the renaming (OnEditKillFocus), as its focus goes.
    OnEditKillFocus();
    SetPushState();
    // TRUE marks the key as handled, so it is not passed on to the edit.
    return TRUE;
  }
  return CButtonEx::PreTranslateMessage(msg);
}

void CSelfStockTabButton::DrawFrame(DRAWITEMSTRUCT* item, bool selected) {
  CDC* dc = item->hDC;
  if (!dc) return;
  const CBitmap& strip = GetStrip(0);
  CRect client;
  GetClientRect(&client);
  // The strip holds its frames one below the other: 0 normal, 1 hover, 2 pressed or selected. A
  // disabled button takes frame 0 even when it is selected.
  int frame = 0;
  bool shifted = false;
  if (!IsWindowEnabled()) {
    frame = 0;
  } else if (IsPressed()) {
    frame = 2;
    shifted = true;
  } else if (IsHover()) {
    frame = selected ? 2 : 1;
  } else {
    frame = selected ? 2 : 0;
  }
  if (!strip.IsNull()) {
    const CRect& tile = GetTile();
    // Without a tile height the whole strip counts as one frame. With a height of 24, frame 2 is
    // cut from rows 48 to 72.
    const int height = tile.Height() > 0 ? int(tile.Height()) : strip.Height();
    const CRect source(0, frame * height, strip.Width(), (frame + 1) * height);
    CRect target = client;
    // A pressed button moves its picture by one pixel; the caption below is drawn in the unshifted
    // client area.
    if (shifted) target.OffsetRect(1, 1);
    dc->DrawBitmap(target, strip, source);
  }
  dc->SetBkMode(TRANSPARENT);
  if (GetFont()) dc->SelectObject(GetFont());
  dc->SetTextColor(IsWindowEnabled() ? GetTextColor() : GetSysColor(COLOR_GRAYTEXT));
  // DT_NOPREFIX shows an ampersand in a name as it is. A caption that is too long ends in an
  // ellipsis, and the tip then gives it in full.
  dc->DrawText(GetWindowText(), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_NOPREFIX);
}

void CSelfStockTabButton::DrawNormalItem(DRAWITEMSTRUCT* item) { DrawFrame(item, false); }

void CSelfStockTabButton::DrawSelectItem(DRAWITEMSTRUCT* item) { DrawFrame(item, true); }

void CSelfStockTabButton::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  if (m_pushed)
    DrawSelectItem(item);
  else
    DrawNormalItem(item);
  // The button's picture has just been drawn beneath the open edit, so the edit is asked to paint
  // again.
  if (GetEditState()) m_edit->Invalidate();
}

LRESULT CSelfStockTabButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      DRAWITEMSTRUCT item;
      item.CtlType = ODT_BUTTON;
      item.CtlID = UINT(GetDlgCtrlID());
      item.hwndItem = m_hWnd;
      // WM_PAINT brings the drawing context as a CDC pointer in WPARAM here; DrawFrame returns
      // early when it is null.
      item.hDC = reinterpret_cast<CDC*>(wParam);
      GetClientRect(&item.rcItem);
      DrawItem(&item);
      return 0;
    }
    case WM_LBUTTONUP:
      // Set before the base class handles the release, so a repaint it causes already shows the
      // selected look.
      m_pushed = 1;
      PostPushed();
      return CButtonEx::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      if (m_renameAllowed) SetEditState();
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      // The point is in the button's client coordinates and lives on this stack, so the message
      // has to be sent, not posted.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (CWnd* parent = GetParent())
        parent->SendMessage(message == WM_RBUTTONUP ? kMsgTabRightClick : kMsgTabRightDown,
                            reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&point));
      return 0;
    }
    case WM_COMMAND:
      // The edit is a child of this button, so its focus notice arrives here and not at the
      // button's parent.
      if (LOWORD(DWORD(wParam)) == kEditId && HIWORD(DWORD(wParam)) == EN_KILLFOCUS) {
        OnEditKillFocus();
        return 0;
      }
      return CButtonEx::WindowProc(message, wParam, lParam);
    case WM_SIZE:
      return port::ui::AfterBase(CButtonEx::WindowProc(message, wParam, lParam), [&] { UpdateTip(); });
    default:
      return CButtonEx::WindowProc(message, wParam, lParam);
  }
}

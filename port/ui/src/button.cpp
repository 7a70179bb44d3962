/*
 * Runs push buttons, check boxes, radio buttons and owner-drawn buttons from one message handler,
 * which reads the type bits of the window style afresh for each decision. Input messages change
 * the pressed, hot and checked state and invalidate the window; the next WM_PAINT turns that state
 * into a look and draws it. A completed press, by mouse, Space or BM_CLICK, ends in the same click
 * step, which updates the check state before it notifies the parent. The public getters and
 * setters go through messages too, so they take the same path as other windows' requests.
 */
#include "port/ui/button.h"

#include <algorithm>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "port/ui/gdi.h"

namespace {

// Where the text of a check box or radio button starts: right of its 13-pixel mark.
constexpr LONG kCheckTextLeft = 17;

// Expects the style already masked with BS_TYPEMASK; with WS_* bits still set, no comparison would
// match. The answer decides both measuring and painting, so the two agree on whether room for a
// mark is needed.
bool IsCheckKind(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// The colours of a button's face by its look.
struct Look {
  // Outlines the check mark's box or circle and also frames a push button.
  QColor border;
  // Fills the mark's box; a push button uses it too, except in the normal look, where PaintPlain
  // takes a grey.
  QColor fill;
  // Colours the tick, the radio dot or the indeterminate square.
  QColor mark;
};

Look Colours(port::ui::ButtonLook look) {
  switch (look) {
    case port::ui::ButtonLook::Disabled:
      return {QColor(191, 191, 191), QColor(244, 244, 244), QColor(160, 160, 160)};
    case port::ui::ButtonLook::Pushed:
      return {QColor(0, 84, 153), QColor(204, 228, 247), QColor(0, 60, 120)};
    case port::ui::ButtonLook::Hot:
      return {QColor(0, 120, 215), QColor(229, 241, 251), QColor(0, 84, 153)};
    default:
      return {QColor(118, 118, 118), QColor(255, 255, 255), QColor(33, 33, 33)};
  }
}

// The other automatic radio buttons of `button`'s group: its siblings from the nearest one
// marked WS_GROUP (itself included) up to the next one so marked.
std::vector<CWnd*> RadioGroupOthers(CWnd& button) {
  // The search runs over Qt's child list, whose order is that of creation until raise() or lower()
  // changes it, so this order decides which buttons form a group.
  QWidget* own = button.Widget();
  QWidget* parent = own ? own->parentWidget() : nullptr;
  if (!parent) return {};
  std::vector<CWnd*> siblings;
  size_t self = 0;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    CWnd* window = widget ? port::ui::WindowOf(widget) : nullptr;
    // A child counts only when it is its window object's own widget, so no window enters the list
    // through another widget.
    if (!window || window->Widget() != widget) continue;
    if (window == &button) self = siblings.size();
    siblings.push_back(window);
  }
  // Walks back until a sibling has WS_GROUP or the list begins. With the mark on sibling 1 and
  // this button at 3, first goes 3, 2, 1; a button that carries the mark itself stays where it is.
  size_t first = self;
  while (first > 0 && !(siblings[first]->GetStyle() & WS_GROUP)) --first;
  std::vector<CWnd*> others;
  for (size_t i = first; i < siblings.size(); ++i) {
    // The test starts after this button because the group's first member carries WS_GROUP too and
    // would otherwise end the loop at once. With first = 1, self = 3 and the next mark at 5,
    // siblings 1, 2 and 4 are looked at.
    if (i > self && (siblings[i]->GetStyle() & WS_GROUP)) break;
    if (i != self && (siblings[i]->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) others.push_back(siblings[i]);
  }
  return others;
}

}  // namespace

BOOL CButton::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("Button"), text, style, rect, parent, id);
}

int CButton::GetCheck() { return int(SendMessage(BM_GETCHECK)); }

void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }

void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

// State changes only invalidate; drawing waits for WM_PAINT. Messages not handled here go on to
// CWnd::WindowProc.
LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the automatic types change their own check state; for BS_CHECKBOX and BS_RADIOBUTTON the
  // parent has to do it when notified. The notification comes last so that its handler already
  // reads the new state through GetCheck.
  const auto click = [this] {
    const DWORD type = GetStyle() & BS_TYPEMASK;
    // An indeterminate box becomes checked, since only BST_CHECKED turns into BST_UNCHECKED.
    if (type == BS_AUTOCHECKBOX) m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
      m_check = BST_CHECKED;
      // BM_SETCHECK stores and repaints without notifying, so the parent gets one BN_CLICKED for
      // the whole group change.
      for (CWnd* other : RadioGroupOthers(*this)) (void)other->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    }
    Invalidate();
    NotifyParent(BN_CLICKED);
  };
  switch (message) {
    case WM_MOUSEMOVE:
      // Leave tracking is armed once per visit of the pointer: m_hot stays true until
      // WM_MOUSELEAVE clears it, and later moves skip the request.
      if (!m_hot) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&track);
        SetHot(true);
      }
      return 0;
    case WM_MOUSELEAVE:
      SetHot(false);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The second press of a double click counts as an ordinary press, so two quick clicks give
      // two notifications.
      m_pushed = true;
      Invalidate();
      return 0;
    case WM_LBUTTONUP: {
      // The pressed state is cleared before click() runs, so the parent's handler finds the button
      // up. A release without a press here does nothing, and releasing outside the client area
      // cancels the click.
      const bool wasPushed = std::exchange(m_pushed, false);
      Invalidate();
      CRect client;
      GetClientRect(&client);
      if (wasPushed && client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) click();
      return 0;
    }
    case WM_KEYDOWN:
      // Key repeat while Space is held finds m_pushed set and causes no further repaint.
      if (wParam == VK_SPACE && !m_pushed) {
        m_pushed = true;
        Invalidate();
      }
      return 0;
    case WM_KEYUP:
      // The && order matters: the release of another key must not clear m_pushed while Space is
      // still down.
      if (wParam == VK_SPACE && std::exchange(m_pushed, false)) click();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      return 0;
    case BM_CLICK:
      click();
      return 0;
    case BM_GETCHECK:
      return m_check;
    case BM_SETCHECK:
      // Takes the value as it comes and tells the parent nothing.
      m_check = int(wParam);
      Invalidate();
      return 0;
    case BM_GETSTATE:
      // The check state with bit 0x4 added while pressed: a checked, pressed button answers 1 | 4
      // = 5.
      return m_check | (m_pushed ? 0x4 : 0);
    case BM_SETSTATE:
      m_pushed = wParam != 0;
      Invalidate();
      return 0;
    case BM_SETSTYLE:
      // Replaces the low 16 bits, where the button styles live; WS_* flags such as WS_GROUP lie in
      // the high word and stay.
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
        // Several states may hold at once, so they are combined as bits for DrawItem.
        item.itemState = (m_pushed ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                         (GetFocus() == this ? ODS_FOCUS : 0);
        item.hwndItem = m_hWnd;
        item.hDC = dc;
        GetClientRect(&item.rcItem);
        DrawItem(&item);
      } else {
        PaintPlain(dc);
      }
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CButton::SetHot(bool hot) {
  // Without this test a repeated call would repaint for nothing.
  if (m_hot == hot) return;
  m_hot = hot;
  Invalidate();
}

void port::ui::DrawCheckMark(CDC* dc, const RECT& box, int check, bool radio, ButtonLook look) {
  QPainter* p = dc ? dc->GetPainter() : nullptr;
  if (!p) return;
  const Look c = Colours(look);
  // Half-pixel inset so a one-pixel pen covers whole pixels: a box from 0 to 13 gives a 12-unit
  // square from 0.5 to 12.5.
  const QRectF r(box.left + 0.5, box.top + 0.5, box.right - box.left - 1, box.bottom - box.top - 1);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(QPen(c.border, 1));
  p->setBrush(c.fill);
  if (radio) {
    p->drawEllipse(r);
    if (check) {
      p->setPen(Qt::NoPen);
      p->setBrush(c.mark);
      p->drawEllipse(r.center(), r.width() * 0.2, r.height() * 0.2);
    }
  } else {
    p->drawRoundedRect(r, 1.5, 1.5);
    if (check == BST_INDETERMINATE) {
      // Insets each side by a quarter: of the 12-unit square, 6 units remain in the middle.
      p->fillRect(r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25), c.mark);
    } else if (check) {
      // A tick from the left middle down to the bottom third and up to the top right.
      QPainterPath tick;
      // In a 13-pixel box at the origin the tick runs from (3.14, 6.74) through (5.54, 9.14) to
      // (9.86, 3.86).
      tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
      tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
      tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.28);
      p->setPen(QPen(c.mark, r.width() * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p->setBrush(Qt::NoBrush);
      p->drawPath(tick);
    }
  }
  p->restore();
}

// Null when neither window has a font; the device context then uses its default font.
CFont* CButton::TextFont() { return GetFont() ? GetFont() : (GetParent() ? GetParent()->GetFont() : nullptr); }

CSize CButton::GetIdealSize() {
  CDC dc;  // measures in the font PaintPlain draws with
  (void)dc.SelectObject(TextFont());
  const CSize text = dc.GetTextExtent(GetWindowText());
  if (!IsCheckKind(GetStyle() & BS_TYPEMASK)) return text;
  // The mark's height is the minimum: text of 40 by 10 gives 57 by 13, text of 40 by 15 gives 57
  // by 15.
  return {kCheckTextLeft + text.cx, std::max<LONG>(13, text.cy)};
}

void CButton::PaintPlain(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const DWORD type = GetStyle() & BS_TYPEMASK;
  const bool checkKind = IsCheckKind(type);
  (void)PaintParentColours(dc, checkKind ? CTLCOLOR_STATIC : CTLCOLOR_BTN);
  CFont* old = dc->SelectObject(TextFont());
  dc->SetBkMode(TRANSPARENT);
  // Like the themed system buttons, the text keeps the theme's colour whatever the parent set.
  dc->SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // The first match wins: a disabled button never looks pressed, and a pressed one does not look
  // hot.
  const port::ui::ButtonLook look = !IsWindowEnabled() ? port::ui::ButtonLook::Disabled
                                    : m_pushed         ? port::ui::ButtonLook::Pushed
                                    : m_hot            ? port::ui::ButtonLook::Hot
                                                       : port::ui::ButtonLook::Normal;
  CRect text(client);
  if (checkKind) {
    // Centres the mark: a client height of 20 puts it from 3 to 16.
    const int top = (client.Height() - 13) / 2;
    port::ui::DrawCheckMark(dc, RECT{0, top, 13, top + 13}, m_check,
                            type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON, look);
    text.left = kCheckTextLeft;
    dc->DrawText(GetWindowText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  } else {
    const Look face = Colours(look);
    // The normal face is grey here because the look's own fill is the white meant for check boxes.
    dc->FillSolidRect(client, look == port::ui::ButtonLook::Normal ? RGB(225, 225, 225) : FromQColor(face.fill));
    const CBrush frame(FromQColor(face.border));
    dc->FrameRect(client, &frame);
    dc->DrawText(GetWindowText(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (GetFocus() == this) {
    // The focus frame around the text, as dialogs show where Space acts.
    CRect measured(text);
    dc->DrawText(GetWindowText(), &measured, DT_CALCRECT | DT_SINGLELINE);
    // One pixel of space around the text: client height 23 and text height 15 give top 3 and
    // bottom 20.
    CRect focus(text.left - 1, (client.Height() - measured.Height()) / 2 - 1, 0, 0);
    // Push button text is centred, so the frame is too: 40 wide in 80 runs from 19 to 61.
    if (!checkKind) focus.left = (client.Width() - measured.Width()) / 2 - 1;
    focus.right = focus.left + measured.Width() + 2;
    focus.bottom = focus.top + measured.Height() + 2;
    if (QPainter* p = dc->GetPainter()) {
      p->save();
      p->setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
      p->setBrush(Qt::NoBrush);
      p->drawRect(QRectF(focus.left + 0.5, focus.top + 0.5, focus.Width() - 1, focus.Height() - 1));
      p->restore();
    }
  }
  // The caller's device context gets its font back.
  dc->SelectObject(old);
}

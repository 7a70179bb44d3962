/*
 * Provides edit boxes with a drawn frame, a prompt text, a character filter and a tooltip. The
 * prompt is stored as the window's real text, so m_promptShown tells it apart from typed text: a
 * click or key clears it, and losing focus while empty brings it back. CAutoEdit adds a box that
 * widens as text is typed, and CPswEdit blocks pasting, the context menu and some selection keys,
 * sending its remaining messages past the flat edit's handlers.
 */
#include "lookkit/flat_edit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>

#include "port/ui/after_base.h"
#include "port/ui/tooltip.h"

CFlatEdit::CFlatEdit() = default;
CFlatEdit::~CFlatEdit() = default;

void CFlatEdit::SetInputPromote(const QString& prompt) {
  m_prompt = prompt;
  m_promptEnabled = true;
  // The flag is set before ShowPromptLook, which picks the colour from it. While it is set,
  // GetWindowText returns the prompt.
  m_promptShown = true;
  SetWindowText(prompt);
  ShowPromptLook();
}

void CFlatEdit::ShowPromptLook() {
  QLineEdit* line = GetLineEdit();
  // Without a line edit there is nothing to colour yet; WM_CREATE calls this again.
  if (!line) return;
  // The prompt is the edit's text, greyed so it does not pass for typed text.
  QPalette palette = line->palette();
  palette.setColor(QPalette::Text,
                   m_promptShown ? QColor(150, 150, 150) : QGuiApplication::palette().color(QPalette::Text));
  line->setPalette(palette);
}

// These are the characters WM_CHAR lets through; an empty list turns the filter off.
void CFlatEdit::SetChecked(const QByteArray& allowed) { m_allowed = allowed; }

void CFlatEdit::SetIndent(int indent) {
  // The low word is the left margin, and the right margin in the high word stays 1 pixel.
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, LPARAM(MAKELONG(WORD(indent), WORD(1))));
}

void CFlatEdit::SetToolTip(const QString& text) {
  // The control is made at the first call, and PreTranslateMessage relays events to it from then
  // on.
  if (!m_toolTip) {
    m_toolTip = std::make_unique<CToolTipCtrl>();
    m_toolTip->Create(this, TTS_ALWAYSTIP);
    m_toolTip->SetMaxTipWidth(150);
  }
  m_toolTip->AddTool(this, text);
  m_toolTip->Activate(TRUE);
}

BOOL CFlatEdit::PreTranslateMessage(MSG* msg) {
  if (m_toolTip) m_toolTip->RelayEvent(msg);
  return CEdit::PreTranslateMessage(msg);
}

void CFlatEdit::ClearPrompt() {
  m_promptShown = false;
  SetWindowText({});
  ShowPromptLook();
}

LRESULT CFlatEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      // The message carries a CDC pointer here, not a device context handle.
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      dc->FillSolidRect(client, GetSysColor(COLOR_WINDOW));
      // The frame lies on the client area's edge: these windows have no border around it.
      CRect frame = client;
      CPen pen(PS_SOLID, 1, m_frameColour);
      CPen* old = dc->SelectObject(&pen);
      dc->GetPainter()->setBrush(Qt::NoBrush);
      dc->GetPainter()->setPen(ToQColor(m_frameColour));
      // An outline one pixel wide reaches one pixel beyond the rectangle's size, hence the 1 taken
      // off both dimensions.
      dc->GetPainter()->drawRoundedRect(QRect(frame.left, frame.top, frame.Width() - 1, frame.Height() - 1), 2, 2);
      dc->SelectObject(old);
      if (!IsWindowEnabled() || (GetStyle() & ES_READONLY)) {
        CRect inside = frame;
        // The inset of one pixel keeps this second fill from covering the frame.
        inside.DeflateRect(1, 1);
        dc->FillSolidRect(inside, m_readOnlyBackground);
      }
      return TRUE;
    }
    case WM_NCPAINT:
      // The frame is already drawn with the background, so the base gets no chance to add its own.
      return 0;
    case WM_LBUTTONDOWN:
      // The prompt goes before the base sees the click, so the caret is placed in an empty text.
      if (m_promptEnabled && m_promptShown) ClearPrompt();
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
      if (m_promptShown) ClearPrompt();
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_KILLFOCUS:
      // A prompt still on show is not empty text and stays as it is; after a click without typing
      // it is put back here.
      if (m_promptEnabled && GetWindowText().isEmpty()) {
        SetWindowText(m_prompt);
        m_promptShown = true;
        ShowPromptLook();
      }
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_CREATE:
      // The look is applied once the base has handled creation, for a prompt set before the window
      // existed.
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] { ShowPromptLook(); });
    case WM_CHAR: {
      const char16_t c = char16_t(wParam);
      // Codes 3, 8 and 22 pass whatever the list says. The test against 0x7F must precede the
      // narrowing to char, or 0x0141 would be taken for 0x41, the letter A.
      if (!m_allowed.isEmpty() && c != 3 && c != 8 && c != 22 && (c > 0x7F || !m_allowed.contains(char(c)))) {
        port::ui::MessageBeep();
        return 0;
      }
      Invalidate();
      return CEdit::WindowProc(message, wParam, lParam);
    }
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

int CAutoEdit::TextWidth(const QString& text) const {
  // Measured with the context's default font, not the edit's.
  CDC dc;
  return dc.GetTextExtent(text).cx;
}

void CAutoEdit::InitEdit(const QString& text, POINT point) {
  SetWindowText(text);
  // The position is kept because WM_CHAR passes it to MoveWindow again when the box grows.
  m_point = point;
  const int width = TextWidth(text);
  // A text 30 pixels wide gives a box of 90, one of 120 a box of 160.
  MoveWindow(point.x, point.y, width < 50 ? 90 : width + 40, 20);
}

LRESULT CAutoEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CHAR) return CFlatEdit::WindowProc(message, wParam, lParam);
  // This measures the text before the new character is added. With a client width of 100, a text
  // of 106 widens the box to 118; it is not narrowed here.
  const int width = TextWidth(GetWindowText());
  CRect client;
  GetClientRect(&client);
  if (width > client.Width() + 5) MoveWindow(m_point.x, m_point.y, width + 12, 20);
  return port::ui::AfterBase(CFlatEdit::WindowProc(message, wParam, lParam), [&] { Invalidate(); });
}

void CPswEdit::SetBkBmp(const QString& normal, const QString& hover) {
  CBitmap loaded;
  // A picture that fails to load leaves the earlier one in place.
  if (loaded.LoadFromFile(normal, std::nullopt)) m_normal = loaded;
  CBitmap loadedHover;
  if (loadedHover.LoadFromFile(hover, std::nullopt)) m_hover = loadedHover;
}

BOOL CPswEdit::PreTranslateMessage(MSG* msg) {
  if (msg->wParam == VK_SHIFT && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP))
    m_shiftDown = msg->message == WM_KEYDOWN;
  // Shift counts as held if either the messages seen so far or the keyboard state says so.
  const bool shift = m_shiftDown || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  if (msg->message == WM_KEYDOWN && shift &&
      (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT || msg->wParam == VK_F10))
    return TRUE;
  // Returning TRUE stops the message here, before the tooltip and the window procedure.
  if (msg->message == WM_CONTEXTMENU || msg->message == WM_RBUTTONDOWN) return TRUE;
  return CFlatEdit::PreTranslateMessage(msg);
}

// The password edit has the plain edit's behaviour, without the flat edit's handlers.
LRESULT CPswEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PASTE:
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_KEYDOWN:
      // The same keys are refused again for messages that arrive without passing
      // PreTranslateMessage.
      if (ShiftHeld() && (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_F10)) return 0;
      // NOLINTNEXTLINE(bugprone-parent-virtual-call): skips the flat edit's handlers on purpose
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
      return 0;
    default:
      // NOLINTNEXTLINE(bugprone-parent-virtual-call): as above
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

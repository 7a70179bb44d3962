/*
 * Runs the prompt, selection and reporting logic of the stock search edit. Focus changes move it
 * between its states, and SetState recolours the text along with each move. Keys, wheel turns and
 * focus loss are sent to the parent at once, while selecting all and reporting typed or pasted
 * text go through a timer sink that calls OnDeferredCall later.
 */
#include "self_stock_search_edit.h"

#include <QLineEdit>

#include "common/timer.h"
#include "port/ui/after_base.h"
#include "shared/owner_sinks.h"
#include "storage/config.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

CSelfStockSearchEdit::CSelfStockSearchEdit()
    : m_sink(OwnerTimerSink<CSelfStockSearchEdit>::Make(this, &CSelfStockSearchEdit::OnDeferredCall)) {}

CSelfStockSearchEdit::~CSelfStockSearchEdit() {
  // Detaching and cancelling come first, so that a posted call does not reach an object that is
  // being destroyed.
  m_sink->Detach();
  (void)Timer::CancelPostCall(m_sink.get(), 0);
  if (m_hWnd) DestroyWindow();
}

QString CSelfStockSearchEdit::PromptText() const {
  return DOR::LoadStringW(m_mainSearch ? u"MainSearchStockInfo"_s : u"IDS_STOCK_SEARCH_EDIT_DEFAULT_TEXT"_s);
}

void CSelfStockSearchEdit::SetState(int state) {
  m_state = state;
  ApplyColour();
}

void CSelfStockSearchEdit::ApplyColour() {
  QLineEdit* line = GetLineEdit();
  // Without a line edit the colour can't be set yet; WM_CREATE applies it again once the base
  // class has run.
  if (!line) return;
  QPalette palette = line->palette();
  palette.setColor(QPalette::Text, m_state == Prompt ? QColor(120, 119, 119) : QColor(12, 0, 0));
  line->setPalette(palette);
}

void CSelfStockSearchEdit::Post(UINT id) { (void)Timer::PostCall(m_sink.get(), id); }

LRESULT CSelfStockSearchEdit::ToParent(UINT message, WPARAM wParam) {
  CWnd* parent = GetParent();
  return parent ? parent->SendMessage(message, wParam, 0) : 0;
}

void CSelfStockSearchEdit::SelectAllText() { SetSel(0, -1); }

void CSelfStockSearchEdit::OnDeferredCall(UINT id) {
  // A posted call may run after the window has been destroyed.
  if (!m_hWnd) return;
  if (id == kCallSelectAll)
    SelectAllText();
  else if (id == kCallTextChanged)
    ToParent(kMsgStockTextChanged);
}

BOOL CSelfStockSearchEdit::PreTranslateMessage(MSG* msg) {
  if (msg && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_RETURN) {
      // Enter is reported and then still goes on to the base class; Escape stops here if the
      // parent answers non-zero.
      ToParent(kMsgStockKey, VK_RETURN);
    } else if (msg->wParam == VK_ESCAPE) {
      if (ToParent(kMsgStockKey, VK_ESCAPE) != 0) return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

LRESULT CSelfStockSearchEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] { ApplyColour(); });
    case WM_SETFOCUS:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
        // The prompt is removed and editing begins. Text from earlier editing is selected and
        // reported again, so the parent can react to it without a new key. Text set by the program
        // is only selected.
        if (m_state == Prompt) {
          SetWindowText(QString());
          SetState(Editing);
        } else if (m_state == Editing) {
          Post(kCallSelectAll);
          ToParent(kMsgStockTextChanged);
        } else {
          // Posted because a click that brings the focus can still move the caret after this
          // handler, which would undo a selection made now.
          Post(kCallSelectAll);
        }
      });
    case WM_KILLFOCUS:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
        if (GetWindowText().isEmpty()) {
          // The prompt goes back before the parent learns of the focus loss, so a parent that
          // reads the text then finds the prompt rather than an empty string.
          SetWindowText(PromptText());
          SetState(Prompt);
        }
        ToParent(kMsgStockFocusLost);
      });
    case WM_CHAR:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
        // Control characters that paste come back as WM_PASTE, which posts its own call.
        if (wParam != 22) Post(kCallTextChanged);
        Invalidate();
      });
    case WM_PASTE:
      return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] { Post(kCallTextChanged); });
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        // The arrows are used up here and serve the parent, so they do not move the caret.
        ToParent(kMsgStockKey, wParam);
        return 0;
      }
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      SelectAllText();
      return 0;
    case WM_LBUTTONUP:
      if (m_state == ProgramText) Post(kCallSelectAll);
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_MOUSEWHEEL:
      // Only the high word, the wheel delta, is passed on; the parent has to read it as a signed
      // short.
      ToParent(kMsgStockWheel, WPARAM(WORD(HIWORD(DWORD(wParam)))));
      return 0;
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

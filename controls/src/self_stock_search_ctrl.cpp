/*
 * Joins a stock search edit and an add button in one control and turns their messages into events
 * for a single ICallback handler. The edit reports text changes, keys, focus loss and wheel turns
 * to this window, whose WindowProc maps each to an event id and passes it to Raise, which packs an
 * optional named value. Creation first builds the children and then the docking frames that refer
 * to their window handles. The edit's state decides whether its text counts as a prompt, as user
 * input or as text set by the program.
 */
#include "widgetry/self_stock_search_ctrl.h"

#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "lookkit/tool_tip.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "self_stock_search_edit.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

CSelfStockSearchCtrl::CSelfStockSearchCtrl()
    : m_edit(std::make_unique<CSelfStockSearchEdit>()),
      m_add(std::make_unique<CButtonEx>()),
      m_tip(std::make_unique<gToolTip>()) {
  InitGDIObject();
}

// The handler is released after the window is gone, so events raised while the window is being
// destroyed can still reach it.
CSelfStockSearchCtrl::~CSelfStockSearchCtrl() {
  if (m_hWnd) CWnd::DestroyWindow();
  m_handler.reset();
}

void CSelfStockSearchCtrl::InitGDIObject() {
  (void)m_font.CreateFont(12, 0, 0, 90, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 7, 0, 1, 0x30, u"宋体"_s);
}

void CSelfStockSearchCtrl::DeleteObject() { m_font.DeleteObject(); }

BOOL CSelfStockSearchCtrl::Create(CWnd* parent, CRect rect) {
  if (!CreateEx(0, QString(), u"StockSearchCtrl"_s, WS_CHILD | WS_VISIBLE, rect, parent, kCtrlId)) return FALSE;
  // InitCtrl has to come first, because InitLayout puts the window handles of the children into
  // its frames.
  InitCtrl();
  InitLayout();
  return TRUE;
}

void CSelfStockSearchCtrl::InitCtrl() {
  CRect client;
  GetClientRect(&client);
  (void)m_add->Create(QString(), WS_CHILD | WS_VISIBLE, GetBtnRect(), this, kAddButtonId);
  m_add->SetTextColor(RGB(255, 255, 255));
  m_add->SetHasHand(FALSE);
  m_add->SetBitmaps(lookkit::SkinPath(u"Stock\\Search\\SelfStockSearchBtn_Normal.bmp"_s),
                    lookkit::SkinPath(u"Stock\\Search\\SelfStockSearchBtn_Hover.bmp"_s),
                    lookkit::SkinPath(u"Stock\\Search\\SelfStockSearchBtn_Click.bmp"_s));
  // The flag goes to the edit before PromptText is read, since it selects which prompt is loaded.
  m_edit->SetMainSearch(m_mainSearch);
  (void)m_edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, GetEditRect(), this, kEditId);
  m_edit->SetWindowText(m_edit->PromptText());
  m_edit->SetFont(&m_font);
  m_edit->SetLimitText(15);
  // Without the button the edit takes almost the whole client: 1 pixel stays free at the left and
  // right, 3 at the top and 1 at the bottom.
  if (m_addHidden) {
    m_add->ShowWindow(SW_HIDE);
    m_edit->MoveWindow(client.left + 1, client.top + 3, client.Width() - 2, client.Height() - 4);
    m_edit->Invalidate();
  }
}

// Registers the button and the edit as two docked frames. With the button shown, top margin and
// edit height add up to the client height: 5 + 25 for a client of 30. With it hidden they are 2 +
// 26, which leaves 2 pixels below.
void CSelfStockSearchCtrl::InitLayout() {
  SetHostWindow(m_hWnd);
  CRect client;
  GetClientRect(&client);
  // Builds the dock setting of one frame. If the data object can't be created, the result is empty
  // and AddFrame gets a null pointer.
  const auto dockData = [](int dock) {
    ComPtr<IBaseData> data;
    if (BaseData::CreateData(data.Put())) (void)data->SetInt(u"dock", dock);
    return data;
  };
  CIFrame button;
  button.hwnd = m_add->m_hWnd;
  button.put_point(4);
  button.put_size(m_addHidden ? SIZE{0, 0} : SIZE{kButtonWidth, client.Height()});
  m_buttonFrame.put_size(SIZE{kButtonWidth, client.Height()});
  m_buttonFrame.AddElement(button);
  CIFrame edit;
  edit.hwnd = m_edit->m_hWnd;
  edit.put_point(1);
  edit.put_autoWidth(TRUE);
  edit.put_size(SIZE{0, client.Height() - (m_addHidden ? 4 : 5)});
  m_editFrame.put_margin(m_addHidden ? CRect(0, 2, 0, 0) : CRect(2, 5, 0, 0));
  m_editFrame.AddElement(edit);
  (void)AddFrame(&m_buttonFrame, dockData(1).get());
  (void)AddFrame(&m_editFrame, dockData(4).get());
  // With the button hidden no layout runs here, so the edit keeps the position that InitCtrl gave
  // it.
  if (!m_addHidden) (void)CLayoutPanel::Layout();
}

void CSelfStockSearchCtrl::SetEventHandler(ICallback* handler) {
  if (handler == m_handler.get()) return;
  m_handler = ComPtr<ICallback>(handler);
}

// Leaves the edit's state alone. While that state is still Prompt, the next focus clears this text
// as if it were the prompt.
void CSelfStockSearchCtrl::InitEditText(const QString& text) { m_edit->SetWindowText(text); }

// Marks the text as set by the program, so that focus selects it whole instead of clearing it.
// Setting it this way raises no text event, because the edit reports changes only for typed
// characters, pastes and a focus while editing.
void CSelfStockSearchCtrl::SetEditText(const QString& text) {
  m_edit->SetWindowText(text);
  m_edit->SetState(CSelfStockSearchEdit::ProgramText);
}

void CSelfStockSearchCtrl::GetEditText(QString& text) const { text = m_edit->GetWindowText(); }

void CSelfStockSearchCtrl::ClearEdit() {
  m_edit->SetWindowText(DOR::LoadStringW(u"MainSearchStockInfo"_s));
  m_edit->SetState(CSelfStockSearchEdit::Prompt);
}

void CSelfStockSearchCtrl::SetConfirmFocus() { m_edit->SelectAllText(); }

// Posting lets the message being handled finish first; focus and selection then follow in a later
// turn of the message loop.
void CSelfStockSearchCtrl::PostMsg_SetConfirmFocus() { PostMessage(kMsgStockConfirmFocus, 0, 0); }

void CSelfStockSearchCtrl::SetMainSearch(int mainSearch) {
  m_mainSearch = mainSearch;
  m_edit->SetMainSearch(mainSearch);
}

// Shares its left edge, the client's right minus kButtonWidth, with the right edge of GetEditRect,
// so the two areas meet without overlapping.
CRect CSelfStockSearchCtrl::GetBtnRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(client.right - kButtonWidth, client.top, client.right, client.bottom);
}

CRect CSelfStockSearchCtrl::GetEditRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(client.left, client.top, client.right - kButtonWidth, client.bottom);
}

BOOL CSelfStockSearchCtrl::PreTranslateMessage(MSG* msg) {
  if (msg) m_tip->Active(msg);
  return CWnd::PreTranslateMessage(msg);
}

// Sends one event to the handler. An empty name means a null data pointer; otherwise the data
// holds one entry, a number if hasNumber is set and text if not. The result is the handler's own,
// or a failure code if there is no handler or no data object.
HRESULT CSelfStockSearchCtrl::Raise(int event, const QString& name, const QString& text, int number, bool hasNumber) {
  if (!m_handler) return E_FAIL;
  ComPtr<IBaseData> data;
  if (!name.isEmpty()) {
    if (!BaseData::CreateData(data.Put())) return E_OUTOFMEMORY;
    if (hasNumber)
      (void)data->SetInt(BaseData::Wide(name), number);
    else
      (void)data->SetStr(BaseData::Wide(name), BaseData::Wide(text));
  }
  const ComPtr<ICallback> handler = m_handler;  // the handler may replace itself
  return handler->OnEvent(event, data.get());
}

LRESULT CSelfStockSearchCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        // Laying out needs the edit, which does not exist yet for a size message that comes during
        // creation.
        if (m_autoWidth && GetParent() && m_edit->m_hWnd) {
          CRect rect;
          GetWindowRect(&rect);
          // MoveWindow expects parent coordinates for a child, while GetWindowRect delivers screen
          // coordinates.
          GetParent()->ScreenToClient(&rect);
          MoveWindow(rect, TRUE);
          (void)CLayoutPanel::Layout();
        }
      });
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client, so erasing first would only add flicker.
      return TRUE;
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if (!dc) return 0;
      CRect client;
      GetClientRect(&client);
      dc->FillSolidRect(client, RGB(255, 255, 255));
      if (m_border) {
        CBrush frame(RGB(137, 182, 203));
        dc->FrameRect(client, &frame);
      }
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(DWORD(wParam)) == kAddButtonId && HIWORD(DWORD(wParam)) == BN_CLICKED) {
        (void)Raise(kEventAddClicked);
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case kMsgStockTextChanged:
      (void)Raise(kEventTextChanged, u"edittext"_s, m_edit->GetWindowText());
      return 0;
    case kMsgStockKey:
      switch (wParam) {
        case VK_RETURN:
          (void)Raise(kEventConfirm);
          break;
        case VK_ESCAPE:
          // The answer goes back to the edit, which swallows Escape only when it is non-zero. It
          // is 1 if the handler accepted the event, and 0 if it failed or none is set.
          if (!m_handler) return 0;
          return SUCCEEDED(Raise(kEventEscape)) ? 1 : 0;
        case VK_UP:
          (void)Raise(kEventUp);
          break;
        case VK_DOWN:
          (void)Raise(kEventDown);
          break;
        default:
          break;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case kMsgStockFocusLost:
      (void)Raise(kEventFocusLost);
      return CWnd::WindowProc(message, wParam, lParam);
    case kMsgStockWheel:
      (void)Raise(kEventWheel, u"delta"_s, {}, SHORT(WORD(wParam)), true);
      return CWnd::WindowProc(message, wParam, lParam);
    case kMsgStockConfirmFocus:
      m_edit->SetFocus();
      m_edit->SelectAllText();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

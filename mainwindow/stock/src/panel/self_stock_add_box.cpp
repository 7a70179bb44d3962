/*
 * Turns the events of a search edit and its drop-down list into one add request for a stock. Both
 * controls report to OnCtrlEvent through the same sink: a text change searches and forgets the
 * earlier choice, while a confirm or add click runs Pick if nothing is chosen yet and then Add.
 * Add resolves the chosen index to a stock key and hands it to the own-stock manager. Refusals
 * come back from that call itself, and results sent to the request sink arrive in OnAddResult.
 */
#include "panel/self_stock_add_box.h"

#include <QWidget>

#include "events/panel_sinks.h"
#include "interfaces/homedeck.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "lists/stock_list_rules.h"
#include "panel/panel_sinks.h"
#include "panel/self_stock_cur_folder.h"
#include "panel/stock_key.h"
#include "panel/stock_panel_core.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "widgetry/search_list_ctrl.h"

using namespace Qt::StringLiterals;
using homedeck::events::CRequestSink;
using homedeck::stock::CSearchEventSink;
using homedeck::stock::kDefaultFolder;

namespace {

constexpr HRESULT kAlreadyInFolder = HResult(0xE0630002);
constexpr HRESULT kOverLimit = HResult(0xE0630001);
// Success is negative here, so a FAILED test on this code would take it for a failure; compare for
// equality.
constexpr LONG kResultSuccess = -2;
// Marks that no stock is chosen. All bits are set, so index 0 stays usable as a real choice.
constexpr DWORD kNone = DWORD(-1);

}  // namespace

CSelfStockAddBox::CSelfStockAddBox(std::shared_ptr<homedeck::stock::StockPanelCore> core, ShowStock showStock)
    : m_core(std::move(core)),
      m_showStock(std::move(showStock)),
      m_eventSink(CreateMemberSink<CSearchEventSink<CSelfStockAddBox>>(this)),
      m_addSink(CreateMemberSink<CRequestSink<CSelfStockAddBox>>(this)) {
  m_eventSink->m_callback1 = &CSelfStockAddBox::OnCtrlEvent;
  m_addSink->m_callback1 = &CSelfStockAddBox::OnAddResult;
}

CSelfStockAddBox::~CSelfStockAddBox() {
  // The sinks were made with a pointer to this box, so they are let go before the windows and
  // members are.
  ReleaseCallbackSink(m_eventSink);
  ReleaseCallbackSink(m_addSink);
  Destroy();
}

// The list was created on the control, so it goes first. The handle checks make a second call,
// such as the destructor's after the host's, do nothing.
void CSelfStockAddBox::Destroy() {
  if (m_list.GetSafeHwnd()) m_list.DestroyWindow();
  if (m_ctrl.GetSafeHwnd()) m_ctrl.DestroyWindow();
}

bool CSelfStockAddBox::Create(CWnd* parent, const CRect& rect) {
  return Create(parent, rect.left, rect.top, rect.right, rect.bottom) != FALSE;
}

CWnd* CSelfStockAddBox::SearchControl() { return m_ctrl.GetSafeHwnd() ? &m_ctrl : nullptr; }

BOOL CSelfStockAddBox::Create(CWnd* parent, int left, int top, int right, int bottom) {
  m_ctrl.put_autoWidth(true);
  m_ctrl.Create(parent, CRect(left, top, right, bottom));
  m_ctrl.SetEventHandler(m_eventSink.get());
  // The control must exist by now, because ListRect reads its window rectangle.
  m_list.CreateList(&m_ctrl, ListRect());
  m_list.SetEventHandler(m_eventSink.get());
  m_list.ShowWindow(SW_HIDE);
  return TRUE;
}

// Directly below the control's window, as wide and as high as it, in screen coordinates.
CRect CSelfStockAddBox::ListRect() const {
  // A control at (100, 200)-(300, 226) on the screen gives a list at (100, 226)-(300, 252).
  CRect place;
  if (m_ctrl.GetSafeHwnd()) m_ctrl.GetWindowRect(&place);
  return CRect(place.left, place.bottom, place.right, place.bottom + place.Height());
}

bool CSelfStockAddBox::ListVisible() const { return m_list.GetSafeHwnd() && m_list.IsWindowVisible(); }

// S_OK comes back only when Escape closed an open list. Every other event ends in E_NOTIMPL, even
// one that was acted on here.
HRESULT CSelfStockAddBox::OnCtrlEvent(int code, IBaseData* data) {
  switch (code) {
    case widgetry::kEventTextChanged: {
      // A choice belongs to the text it was made with; kept across an edit, it would let a confirm
      // add a stock the text no longer names.
      m_chosen = kNone;
      const QString text = BaseData::ReadStr(data, u"edittext");
      if (!text.isEmpty())
        Search(text);
      else
        m_list.ShowWindow(SW_HIDE);
      break;
    }
    case widgetry::kEventDown:
      if (ListVisible()) m_list.SelectNextItem();
      break;
    case widgetry::kEventUp:
      if (ListVisible()) m_list.SelectPreItem();
      break;
    case widgetry::kEventFocusLost:
      // The list stays open when it is the one that took the focus, so its rows can still be used.
      if (!m_list.HoldsFocus()) m_list.ShowWindow(SW_HIDE);
      break;
    case widgetry::kEventEscape:
      if (!ListVisible()) break;
      m_list.ShowWindow(SW_HIDE);
      return S_OK;
    case widgetry::kEventWheel:
      if (ListVisible()) m_list.OnMouseWheel(data);
      break;
    case widgetry::kEventAddClicked:
    case widgetry::kEventConfirm:
      // An earlier choice goes straight to Add. Pick may also leave m_chosen at kNone, and Add has
      // to cope with that.
      if (m_chosen == kNone) Pick(code, data);
      Add();
      break;
    default:
      break;
  }
  return E_NOTIMPL;
}

void CSelfStockAddBox::Search(const QString& text) {
  ComPtr<IBaseArray> hits;
  UINT count = 0;
  const auto searcher = m_core->Service<IStockSearcher>();
  // A missing service, a failed search and zero hits all end in the no-result list, whose state
  // later makes Pick and Add stop early.
  if (searcher && SUCCEEDED(searcher->SearchStock(BStr(text).get(), hits.Put())) && hits &&
      SUCCEEDED(hits->GetCount(&count)) && count > 0) {
    m_list.SetData(text, hits.get());
    m_list.ShowList(ListRect());
  } else {
    m_list.ShowNoResultList(ListRect());
  }
  m_listShown = true;
}

// Moves a stock from the list into m_chosen and the edit: the row named by "nItem" when the event
// carries data, otherwise the selected row. A confirm with the list hidden changes nothing.
void CSelfStockAddBox::Pick(int code, IBaseData* data) {
  if (code != widgetry::kEventAddClicked && !ListVisible()) return;
  const bool noResult = m_list.GetShowResultStatus() != 0;
  m_list.ShowWindow(SW_HIDE);
  if (noResult) {
    m_list.ClearSelectState();
    return;
  }
  DWORD index = kNone;
  QString text;
  if (data) {
    INT row = -1;
    // A failed read puts the row back to -1, whatever the call may have written.
    if (FAILED(data->GetInt(u"nItem", &row))) row = -1;
    if (m_list.GetItemData(row, index, text)) {
      m_chosen = index;
      m_ctrl.SetEditText(text);
    } else {
      m_chosen = kNone;
    }
    return;
  }
  if (m_list.GetSelectItemData(index, text)) {
    m_chosen = index;
    m_ctrl.SetEditText(text);
    m_ctrl.SetConfirmFocus();
  } else {
    m_chosen = kNone;
  }
}

DWORD CSelfStockAddBox::CurrentFolder() {
  DWORD folder = kDefaultFolder;
  for (const ComPtr<IUnknown>& object :
       m_core->Extensions(uuidof<ISelfStockCurFolder>(), uuidof<ISelfStockCurFolder>())) {
    // The same variable goes to each object in turn, so a later answer overwrites an earlier one,
    // and an object that writes nothing keeps the value so far.
    if (const auto answer = object.As<ISelfStockCurFolder>()) (void)answer->GetCurFolderID(&folder);
  }
  return folder;
}

void CSelfStockAddBox::Add() {
  const bool noResult = m_listShown && m_list.GetShowResultStatus() != 0;
  m_list.ShowWindow(SW_HIDE);
  if (noResult) {
    m_list.ClearSelectState();
    return;
  }
  // Used by the exits below. SendMessage returns only after the control has handled the loss of
  // focus.
  const auto finish = [this] {
    m_ctrl.SetConfirmFocus();
    m_ctrl.SendMessage(WM_KILLFOCUS, 0, 0);
  };
  const auto manager = m_core->Service<ISelfStockMgr>();
  if (!manager) return finish();
  const DWORD folder = CurrentFolder();

  StockEntry key;
  ComPtr<IBaseData> keyData;
  const auto reference = m_core->Service<IStockReference>();
  // If one of these steps fails, the key keeps its empty code, which the next test catches.
  if (reference && BaseData::CreateData(keyData.Put()) && SUCCEEDED(reference->GetStockKey(m_chosen, keyData.get())))
    (void)StockEntryFromData(key, keyData.get());
  // No stock chosen or one the reference data does not know: nothing to add.
  if (key.code.isEmpty()) {
    Message(u"添加自选股失败!"_s);
    return finish();
  }

  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return finish();
  (void)homedeck::stock::WriteStockKey(request.get(), key);
  const HRESULT result = manager->AddSelfStock(request.get(), folder, m_addSink.get());
  // This code and kOverLimit have the top bit set, so FAILED holds for them too; they must be
  // tested before it.
  if (result == kAlreadyInFolder) {
    Message(u"该组已经包括这只股票!"_s);
    if (m_showStock) m_showStock(key);
  } else if (result == kOverLimit) {
    Message(u"您最多只能添加50个自选股，现已超限!"_s);
  } else if (FAILED(result)) {
    Message(u"添加自选股失败!"_s);
  }
  finish();
}

HRESULT CSelfStockAddBox::OnAddResult(LONG code, IBaseData*) {
  if (code != kResultSuccess) Message(u"添加自选股失败!"_s);
  return S_OK;
}

void CSelfStockAddBox::Message(const QString& text) { (void)m_core->MessageBox(text, homedeck::kBoxOk); }

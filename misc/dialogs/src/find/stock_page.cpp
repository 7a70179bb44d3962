#include "find/stock_page.h"

#include "dialog_colours.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "interfaces/stock_search_callback.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "widgetry/search_list_ctrl.h"
#include "widgetry/self_stock_search_ctrl.h"
#include "widgetry/self_stock_search_list.h"

using namespace Qt::StringLiterals;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace sundrix::dialogs {

// The box's and the list's events reach the page while it is there.
class StockBoxEvents final : public ComObject<StockBoxEvents, SingleThreadCount, ICallback> {
 public:
  explicit StockBoxEvents(CFindRecent* page) : m_page(page) {}
  void Detach() { m_page = nullptr; }
  HRESULT OnEvent(int event, IBaseData* data) override {
    if (m_page) m_page->OnStockEvent(event, data);
    return S_FALSE;
  }

 private:
  ~StockBoxEvents() = default;
  CFindRecent* m_page;
};

namespace {
const CRect kBoxPlace(45, 8, 294, 30);

ComPtr<IBaseData> StockKey(DWORD market, const QString& code) {
  ComPtr<IBaseData> key;
  if (!BaseData::CreateData(key.Put()) || !key) return {};
  (void)key->SetDword(u"dwMarketType", market);
  (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
  return key;
}
}  // namespace

CFindRecent::CFindRecent(ServiceSource lookUp, std::function<ComPtr<IBaseData>()> hotStock)
    : CFindPage(kFindByStockTemplate),
      m_lookUp(std::move(lookUp)),
      m_hotStock(std::move(hotStock)),
      m_events(StockBoxEvents::Make(this)),
      m_box(std::make_unique<CSelfStockSearchCtrl>()),
      m_list(std::make_unique<CSelfStockSearchList>()) {}

CFindRecent::~CFindRecent() {
  m_events->Detach();
  m_list.reset();
  m_box.reset();
}

CWnd& CFindRecent::FirstField() { return *m_box; }

BOOL CFindRecent::OnInitDialog() {
  CFindPage::OnInitDialog();
  m_crBk = kDialogBackground;
  m_box->HideAddBtn();
  m_box->SetNeedBorder(true);
  m_box->put_autoWidth(true);
  m_box->SetEventHandler(m_events.get());
  (void)m_box->Create(this, kBoxPlace);
  (void)m_list->CreateList(this, DropDownPlace());
  m_list->SetEventHandler(m_events.get());
  (void)m_list->ShowWindow(SW_HIDE);
  PresetHotStock();
  return TRUE;
}

CRect CFindRecent::DropDownPlace() const {
  CRect box;
  m_box->GetWindowRect(&box);
  return CRect(box.left, box.bottom, box.right, box.bottom + box.Height());
}

void CFindRecent::PresetHotStock() {
  const ComPtr<IBaseData> hot = m_hotStock ? m_hotStock() : nullptr;
  const auto reference = FindService<IStockReference>(m_lookUp);
  if (!hot || !reference) return;
  const DWORD market = ReadDword(hot.get(), u"dwMarketType");
  const QString code = ReadStr(hot.get(), u"strStockCode");
  const ComPtr<IBaseData> key = StockKey(market, code);
  DWORD index = 0;
  ComPtr<IBaseData> record;
  if (!key || FAILED(reference->GetStockIndex(key.get(), &index)) ||
      FAILED(reference->GetStkRefData(index, record.Put())))
    return;
  m_box->InitEditText(ReadStr(record.get(), u"strStockName"));
  Choose(market, code);
}

void CFindRecent::Choose(DWORD market, const QString& code) {
  m_chosen = StockKey(market, code);
  m_code = code;
  m_market = market;
}

void CFindRecent::OnStockEvent(int event, IBaseData* data) {
  switch (event) {
    case widgetry::kEventTextChanged:
      OnTextChanged(ReadStr(data, u"edittext"));
      return;
    case widgetry::kEventDown:
      if (m_list->IsWindowVisible()) m_list->SelectNextItem();
      return;
    case widgetry::kEventUp:
      if (m_list->IsWindowVisible()) m_list->SelectPreItem();
      return;
    case widgetry::kEventFocusLost: {
      const CWnd* focus = GetFocus();
      if (focus != m_list.get() && focus != m_list->GetListCtrl()) (void)m_list->ShowWindow(SW_HIDE);
      return;
    }
    case widgetry::kEventConfirm:
      OnItemChosen(data);
      return;
    default:
      return;
  }
}

void CFindRecent::OnTextChanged(const QString& text) {
  if (text.isEmpty()) {
    m_code.clear();
    m_list->ShowNoResultList(DropDownPlace());
    return;
  }
  ComPtr<IBaseArray> hits;
  if (const auto searcher = FindService<IStockSearcher>(m_lookUp))
    (void)searcher->SearchStock(BStr(text).get(), hits.Put());
  UINT count = 0;
  if (hits) (void)hits->GetCount(&count);
  if (count == 0) {
    m_list->ShowNoResultList(DropDownPlace());
    return;
  }
  m_list->SetData(text, hits.get());
  m_list->ShowList(DropDownPlace());
}

void CFindRecent::OnItemChosen(IBaseData* data) {
  if (!data) {
    (void)SetFocus();
    m_box->ClearEdit();
    (void)m_list->ShowWindow(SW_HIDE);
    return;
  }
  INT row = -1;
  (void)data->GetInt(u"nItem", &row);
  DWORD index = 0;
  QString name;
  if (m_list->GetItemData(row, index, name)) {
    m_box->SetEditText(name);
    const auto reference = FindService<IStockReference>(m_lookUp);
    ComPtr<IBaseData> key;
    if (reference && BaseData::CreateData(key.Put()) && key && SUCCEEDED(reference->GetStockKey(index, key.get())))
      Choose(ReadDword(key.get(), u"dwMarketType"), ReadStr(key.get(), u"strStockCode"));
  }
  (void)m_list->ShowWindow(SW_HIDE);
}

ComPtr<IBaseData> CFindRecent::GetSelectedStock() {
  if (m_code.trimmed().isEmpty()) {
    if (const auto homedeck = FindService<IHomedeckMgr>(m_lookUp))
      (void)homedeck->ShowMessageBox(u"提示"_s, u"请选定股票后再行查找!"_s, homedeck::kBoxOk, nullptr);
    return {};
  }
  m_code.clear();
  ComPtr<IBaseData> chosen = std::move(m_chosen);
  m_chosen = nullptr;
  return chosen;
}

void CFindRecent::ClearStockBox() {
  if (m_box->GetSafeHwnd()) m_box->ClearEdit();
}

}  // namespace sundrix::dialogs

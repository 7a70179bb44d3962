// Stand-ins for the stock panel's tests: a core that serves the services the test installs
// (the platform's for the rest), keeps event registrations, answers extension look-ups from
// them and records message boxes; the own-stock manager, folder service and stock searcher;
// and a recording own-stock sheet.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "panel/own_stock_sheet.h"
#include "panel/stock_panel_core.h"
#include "port/bstr.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/self_stock_stubs.h"
#include "testing/ui/ui_state.h"

namespace panel_test {

using namespace Qt::StringLiterals;

// Lets panel tests run without the real services: the fakes record what they are asked and answer
// from public fields that a test sets beforehand. A test installs the service fakes in FakeCore,
// which hands them out by interface id, and it reaches the panel's sinks through the kept
// registrations. Folder requests finish only when the test calls reply(), so the state between
// request and answer can be examined. RecordingSheets makes the panel build sheets that log their
// calls as text.
inline QString text(BSTR value) {
  return value ? QString::fromUtf16(reinterpret_cast<const char16_t*>(value)) : QString();
}

class FakeCore final : public homedeck::stock::StockPanelCore {
 public:
  struct Registration {
    GUID point;
    ComPtr<IUnknown> sink;
  };

  // Installed services are searched in order of installation and the first match answers, even if
  // its QueryInterface fails. Only an id that was never installed falls through to the platform.
  HRESULT GetService(REFIID riid, void** service) override {
    for (const auto& [iid, object] : services)
      if (iid == riid) return object->QueryInterface(riid, service);
    return CsCmd::GetService(riid, service) ? S_OK : E_NOTFOUND;
  }
  bool RegisterExtension(REFGUID point, IBaseData*, IUnknown* sink) override {
    registrations.push_back({point, ComPtr<IUnknown>(sink)});
    return true;
  }
  // Removes every registration of this pair, so a sink registered twice is gone after one call and
  // a second call answers false. Sinks are compared by pointer: pass the same IUnknown that was
  // registered.
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    const auto before = registrations.size();
    std::erase_if(registrations, [&](const Registration& r) { return r.point == point && r.sink.get() == sink; });
    return registrations.size() != before;
  }
  std::vector<ComPtr<IUnknown>> Extensions(REFGUID point, REFIID riid) override {
    std::vector<ComPtr<IUnknown>> found;
    // The point is compared first, so sinks of other points are never queried. QueryInterface
    // returns a reference already counted, which Adopt takes over. The pointer is kept as IUnknown
    // but is the riid interface, so a caller may cast it back.
    for (const Registration& r : registrations) {
      void* object = nullptr;
      if (r.point == point && SUCCEEDED(r.sink->QueryInterface(riid, &object)))
        found.push_back(ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object)));
    }
    return found;
  }
  bool SelfOnline() override { return online; }
  QString Text(const QString& key) override { return texts.value(key); }
  // Returns at once without opening a window, so boxAnswer must be set before the action that
  // asks.
  HRESULT MessageBox(const QString& message, UINT kind) override {
    boxes.push_back({message, kind});
    return boxAnswer;
  }

  template <typename I>
  void install(I* service) {
    services.emplace_back(uuidof<I>(), ComPtr<IUnknown>(service));
  }
  // The sinks registered under `point`.
  std::vector<IUnknown*> registered(REFGUID point) const {
    // These are plain pointers without a reference of their own; use them only while the
    // registration stands.
    std::vector<IUnknown*> sinks;
    for (const Registration& r : registrations)
      if (r.point == point) sinks.push_back(r.sink.get());
    return sinks;
  }
  std::vector<QString> boxTexts() const {
    std::vector<QString> result;
    for (const auto& box : boxes) result.push_back(box.first);
    return result;
  }

  std::vector<std::pair<IID, ComPtr<IUnknown>>> services;
  std::vector<Registration> registrations;
  bool online = true;
  QMap<QString, QString> texts;
  std::vector<std::pair<QString, UINT>> boxes;
  HRESULT boxAnswer = S_OK;
};

// Stocks by index, searched by exact code.
class FakeSearcher final : public ComObject<FakeSearcher, SingleThreadCount, IStockSearcher> {
 public:
  // No match still succeeds, with an empty array. The array's reference passes to the caller, and
  // hits come in ascending index order because stocks is a sorted map.
  HRESULT SearchStock(BSTR query, IBaseArray** results) override {
    searches.push_back(text(query));
    auto hits = testing_ui::NewArray();
    for (const auto& [index, stock] : stocks)
      if (stock.code == text(query))
        (void)hits->AddData(testing_ui::StockHit(0, index, stock.marketType, stock.code, stock.name).get());
    *results = hits.Detach();
    return S_OK;
  }
  HRESULT ClearSearchCache() override { return S_OK; }

  std::map<DWORD, testing_stubs::ReferenceStock> stocks;
  std::vector<QString> searches;

 private:
  ~FakeSearcher() = default;
};

class FakeStocks final : public ComObject<FakeStocks, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  // Holds the sink along with the request, so a test can still answer through it after
  // AddSelfStock has returned.
  struct Added {
    DWORD market;
    QString code;
    DWORD folder;
    ComPtr<IUnknown> sink;
  };
  // The request is recorded even when addAnswer is a failure.
  HRESULT AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) override {
    added.push_back({BaseData::ReadDword(key, u"dwMarketType"), BaseData::ReadStr(key, u"strStockCode"), folder,
                     ComPtr<IUnknown>(sink)});
    return addAnswer;
  }
  // Makes up the folder from its count: 3 gives 600000, 600001 and 600002. A count of 0 is a
  // readable, empty folder, while a folder missing from folderCounts fails and leaves the out
  // pointer untouched.
  HRESULT GetFolderStockList(DWORD folder, IBaseArray** keys) override {
    const auto found = folderCounts.find(folder);
    if (found == folderCounts.end()) return E_FAIL;
    auto list = testing_ui::NewArray();
    for (int i = 0; i < found->second; ++i)
      (void)list->AddData(testing_ui::StockKey(0x1100, u"60000%1"_s.arg(i)).get());
    *keys = list.Detach();
    return S_OK;
  }
  // A folder's stock "60000<i>" has the place i in the folder's own order.
  HRESULT GetSortPos(DWORD, IBaseData* key, int* position) override {
    *position = BaseData::ReadStr(key, u"strStockCode").right(1).toInt();
    return S_OK;
  }
  HRESULT IsBusy(BOOL* value) override {
    *value = busy;
    return S_OK;
  }

  std::vector<Added> added;
  HRESULT addAnswer = S_OK;
  // Keep counts at 10 or less: a stock's place is read from the last digit of its code, so places
  // repeat beyond that.
  std::map<DWORD, int> folderCounts;
  BOOL busy = FALSE;

 private:
  ~FakeStocks() = default;
};

class FakeFolders final : public ComObject<FakeFolders, SingleThreadCount, DispatchStub<ISelfStockFolder>> {
 public:
  HRESULT GetFolder(DWORD folder, IBaseData** record) override {
    const auto found = names.find(folder);
    if (found == names.end()) return E_FAIL;
    auto data = testing_ui::NewData();
    (void)data->SetStr(u"strFolderName", BaseData::Wide(found->second));
    *record = data.Detach();
    return S_OK;
  }
  HRESULT UpdateFolderList(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetFolderIdList(IBaseArray** ids) override {
    std::vector<DWORD> values;
    for (const auto& entry : names) values.push_back(entry.first);
    *ids = BaseData::DwordArray(values).Detach();
    return S_OK;
  }
  // Like adding and deleting, this only records the request and keeps its sink. The names map
  // stays as it is, so a test that wants the change to show edits names itself before replying.
  HRESULT RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) override {
    renames.emplace_back(folder, text(name));
    lastSink = sink;
    return answer;
  }
  // Cancelling keeps lastSink, so a test can still deliver a late reply.
  HRESULT CancelRenameFolder(ISinkHelper*) override { return S_OK; }
  HRESULT AddFolder(BSTR name, ISinkHelper* sink) override {
    adds.push_back(text(name));
    lastSink = sink;
    return answer;
  }
  HRESULT CancelAddFolder(ISinkHelper*) override { return S_OK; }
  HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) override {
    deletes.push_back(folder);
    lastSink = sink;
    return answer;
  }
  HRESULT CancelDeleteFolder(ISinkHelper*) override { return S_OK; }
  HRESULT IsFolderListUpdated(BOOL* value) override {
    *value = updated;
    return S_OK;
  }
  HRESULT IsBusy(BOOL* value) override {
    *value = busy;
    return S_OK;
  }
  HRESULT ResetFolderListUpdated() override { return S_OK; }

  // The server's answer to the last request.
  void reply(LONG code, std::optional<DWORD> folder) {
    // Without a folder the sink gets a null result, not an empty data object.
    ComPtr<IBaseData> result;
    if (folder) {
      result = testing_ui::NewData();
      (void)result->SetDword(u"dwFolderID", *folder);
    }
    // The local reference keeps the sink alive during OnResult, which may start another request
    // and so replace lastSink.
    ComPtr<ISinkHelper> sink = lastSink;
    if (sink) (void)sink->OnResult(code, result.get());
  }

  std::map<DWORD, QString> names{{1, u"自选股"_s}};
  std::vector<QString> adds;
  std::vector<std::pair<DWORD, QString>> renames;
  std::vector<DWORD> deletes;
  // One slot for all three kinds of request: a newer one replaces the sink of the older, and
  // reply() doesn't clear it.
  ComPtr<ISinkHelper> lastSink;
  HRESULT answer = S_OK;
  BOOL updated = TRUE;
  BOOL busy = FALSE;

 private:
  ~FakeFolders() = default;
};

// Records what the panel and the tabs ask of the sheet.
class RecordingSheet final : public homedeck::stock::OwnStockSheet {
 public:
  // Creates a real child window, so code that places or shows the sheet has something to act on;
  // until then Window() answers null.
  bool CreateSheet(const CRect& rect, CWnd* parent) override {
    calls.push_back(u"create"_s);
    return m_window.CreateEx(0, u"CSelfStkListSheet"_s, u"CSelfStkListSheet"_s, WS_CHILD | WS_VISIBLE, rect, parent,
                             26113);
  }
  CWnd* Window() override { return m_window.GetSafeHwnd() ? &m_window : nullptr; }
  // The call is logged even when the folder already has a page and the answer is false.
  bool AddPage(DWORD folder) override {
    calls.push_back(u"add %1"_s.arg(folder));
    return pages.insert(folder).second;
  }
  void RemovePage(DWORD folder) override {
    calls.push_back(u"remove %1"_s.arg(folder));
    pages.erase(folder);
  }
  // Showing a folder without a page is logged but leaves current alone.
  bool ShowPage(DWORD folder, bool activate) override {
    calls.push_back(u"show %1 %2"_s.arg(folder).arg(activate ? 1 : 0));
    if (!pages.count(folder)) return false;
    current = folder;
    return true;
  }
  // Logs how many indexes came, not which: three give "market 3".
  void UpdateQuotes(IBaseArray* indexes) override {
    calls.push_back(u"market %1"_s.arg(BaseData::DwordsOf(indexes).size()));
  }
  void Repaint() override { calls.push_back(u"repaint"_s); }
  void RepaintAfterChange(IBaseArray* indexes) override {
    calls.push_back(u"reference %1"_s.arg(BaseData::DwordsOf(indexes).size()));
  }
  void ApplyStockChanges(DWORD folder, IBaseArray*) override { calls.push_back(u"changed %1"_s.arg(folder)); }
  void SelectStock(const StockEntry& key) override { calls.push_back(u"select %1"_s.arg(key.code)); }

  std::vector<QString> calls;
  std::set<DWORD> pages;
  // Changed only by a successful ShowPage, so it still names a folder whose page was removed.
  DWORD current = 0;

 private:
  CWnd m_window;
};

// Installs a maker of recording sheets while it lives; `last` is the sheet made last.
class RecordingSheets {
 public:
  RecordingSheets() {
    homedeck::stock::SetOwnStockSheetMaker([this](CStockTabPanel&) {
      auto sheet = std::make_unique<RecordingSheet>();
      // The pointer is taken before ownership goes to the caller; it is valid only as long as the
      // caller keeps the sheet.
      last = sheet.get();
      return sheet;
    });
  }
  // The maker captured this object's address, so it has to be withdrawn before the object goes; a
  // later sheet would otherwise write to a dead `last`.
  ~RecordingSheets() { homedeck::stock::SetOwnStockSheetMaker({}); }
  RecordingSheet* last = nullptr;
};

}  // namespace panel_test

// The chat stand-ins of chat_fakes.h, part of libzv_ui_fakes.so: every class answers from
// ChatState().
#include "testing/ui/chat_fakes.h"

#include <span>

#include "interfaces/camera.h"
#include "interfaces/custom_face.h"
#include "interfaces/data_route.h"
#include "interfaces/file_transfer.h"
#include "interfaces/hot_keys.h"
#include "interfaces/long_nick.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "interfaces/sundrix.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/nested_loop.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/stubs/served_component.h"
#include "testing/stubs/stock_stubs.h"

using namespace Qt::StringLiterals;

namespace testing_ui {

// The state is a function-local static, built on the first call and then shared by every caller.
// The fakes look it up again on each call instead of caching values, so a change made between two
// calls shows in the next answer.
ChatFakeState& ChatState() {
  static ChatFakeState state;
  return state;
}

// Assigns a fresh state into the same object, so a reference from ChatState() stays valid.
// Iterators and pointers into its containers, such as the result of findStock(), do not.
// References to COM objects kept in the old records are released here.
void ResetChatState() { ChatState() = ChatFakeState(); }

namespace {

// Has the top bit set, so FAILED() holds for it. The lookups by stock index and by uin return it
// when the table has no entry.
constexpr HRESULT kNotFound = HResult(0x80070490);

ComPtr<IBaseData> newData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

ComPtr<IBaseArray> newArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

// Returns the live table, not a copy. It is a plain function because kChatClasses passes it to
// TableStockReference as a template argument, which has to be known at compile time.
const testing_stubs::StockTable& ChatStocks() { return ChatState().stocks; }

// Null for an index that is not in the table. Otherwise the pointer leads into the map itself, so
// use it at once and do not keep it across a reset.
const testing_stubs::TableStock* findStock(DWORD index) {
  const auto found = ChatState().stocks.find(index);
  return found == ChatState().stocks.end() ? nullptr : &found->second;
}

// Base of the stand-ins: a started component of the platform core.
template <typename Derived, typename... Interfaces>
using Served = ComObject<Derived, SingleThreadCount, Interfaces..., testing_stubs::ServedComponent>;

class FakeStockCodeSearcher final : public Served<FakeStockCodeSearcher, IStockSearcher> {
 public:
  // Compares the whole code, case-sensitively. With stock 7 under the code "600000", the text
  // "600000" gives one hit with dwStockIndex 7, while "6000" gives S_OK and an empty array. Two
  // stocks with the same code give two hits.
  HRESULT SearchStock(BSTR text, IBaseArray** results) override {
    if (!results) return E_POINTER;
    *results = nullptr;
    const QString query = ToQString(text);
    // Refused before the recording step, so codeSearches holds no empty texts.
    if (query.isEmpty()) return E_FAIL;
    ChatState().codeSearches.push_back(query);
    auto hits = newArray();
    for (const auto& [index, stock] : ChatState().stocks)
      if (stock.code == query) {
        // The array makes the record as one of its own elements, which is why no AddData follows;
        // the index is then written into it in place.
        ComPtr<IBaseData> hit;
        (void)hits->CreateData(hit.Put());
        (void)hit->SetDword(u"dwStockIndex", index);
      }
    *results = hits.Detach();
    return S_OK;
  }
  HRESULT ClearSearchCache() override { return S_OK; }

 private:
  ~FakeStockCodeSearcher() = default;
};

class FakeStockMarket final : public Served<FakeStockMarket, testing_stubs::StockMarketStub> {
 public:
  // Subscribing and unsubscribing go into one list in call order, without merging duplicates, so a
  // test can check both the pairs and their sequence. Nothing here affects which quotes
  // GetMarketData() serves.
  HRESULT SubscribeStock(DWORD index, BOOL subscribe) override {
    ChatState().subscriptions.emplace_back(index, subscribe);
    return S_OK;
  }
  HRESULT CommitSubscription() override {
    ++ChatState().commits;
    return S_OK;
  }
  // Answers from quotes whether or not the index was subscribed. The record is built anew for each
  // call, so a caller holds a snapshot and has to ask again to see a changed quote.
  HRESULT GetMarketData(DWORD index, IBaseData** data) override {
    if (!data) return E_POINTER;
    const auto found = ChatState().quotes.find(index);
    if (found == ChatState().quotes.end()) return kNotFound;
    auto quote = newData();
    (void)quote->SetDword(u"dwLastPx", found->second.lastPx);
    (void)quote->SetInt(u"nUpDecline", found->second.upDecline);
    (void)quote->SetInt(u"nUpDownValue", found->second.upDownValue);
    (void)quote->SetDword(u"dwStkTxtime", found->second.tradeTime);
    *data = quote.Detach();
    return S_OK;
  }
  // Works on the record it is given, not on the state. A record without a readable dwLastPx fails,
  // so *zero is meaningful on S_OK alone: a price of 0 gives TRUE, 1250 gives FALSE.
  HRESULT IsLastPxZero(IBaseData* data, BOOL* zero) override {
    DWORD price = 0;
    if (!data || !zero || FAILED(data->GetDword(u"dwLastPx", &price))) return E_FAIL;
    *zero = price == 0;
    return S_OK;
  }

 private:
  ~FakeStockMarket() = default;
};

class FakeSameSelfStk final : public Served<FakeSameSelfStk, ISameSelfStk> {
 public:
  // A uin without an entry gets kNotFound, but a uin with an empty list gets S_OK and an empty
  // array, so callers can tell "unknown" from "nothing in common".
  HRESULT GetSameSelfStk(DWORD uin, IBaseArray** keys) override {
    if (!keys) return E_POINTER;
    *keys = nullptr;
    const auto found = ChatState().sameStocks.find(uin);
    if (found == ChatState().sameStocks.end()) return kNotFound;
    auto list = newArray();
    // Indexes that are not in stocks are left out: with stocks 1 and 2 and the list {1, 5}, the
    // result has one key, for stock 1.
    for (DWORD index : found->second)
      if (const testing_stubs::TableStock* stock = findStock(index)) {
        ComPtr<IBaseData> key;
        (void)list->CreateData(key.Put());
        testing_stubs::WriteStockKey(key.get(), *stock);
      }
    *keys = list.Detach();
    return S_OK;
  }
  // Records the request and ignores the second argument, so no completion comes from here and
  // sameStocks stays unchanged. A test that needs new data has to put it into the state itself.
  HRESULT UpdateSameSelfStk(DWORD uin, IUnknown*) override {
    ChatState().sameStockUpdates.push_back(uin);
    return S_OK;
  }
  HRESULT CancelSameSelfStk(DWORD, IUnknown*) override { return S_OK; }

 private:
  ~FakeSameSelfStk() = default;
};

class FakeFileTransferFrame final : public Served<FakeFileTransferFrame, IFileTransferFrameMgr> {
 public:
  // Notes the request without looking at the file. The path is turned into a QString, so the
  // record does not depend on the caller's BSTR.
  HRESULT SendFile(DWORD uin, BSTR path) override {
    ChatState().sentFiles.emplace_back(uin, ToQString(path));
    return S_OK;
  }

 private:
  ~FakeFileTransferFrame() = default;
};

class FakeFileTransfers final : public Served<FakeFileTransfers, DispatchStub<IFileTransferMgr>> {
 public:
  // The cookie and *result are filled in even when sendAnswer is a failure. *result stays 0 here;
  // a failed send is scripted through the returned HRESULT.
  HRESULT SendFile(const GUID*, DWORD uin, BSTR path, DWORD, DWORD* cookie, int* result) override {
    record(u"SendFile %1 %2"_s.arg(uin).arg(ToQString(path)));
    if (cookie) *cookie = ChatState().transfers.sendCookie;
    if (result) *result = 0;
    return ChatState().transfers.sendAnswer;
  }
  // Two outcomes can be scripted apart: acceptError goes to *result, acceptAnswer is the returned
  // HRESULT. The last out parameter is left unwritten.
  HRESULT Accept(DWORD uin, DWORD cookie, BSTR folder, BSTR fullPath, int* result, BSTR*) override {
    // Uin 5, cookie 9, folder "/in" and path "/in/a.txt" give "Accept 5 9 /in|/in/a.txt"; the bar
    // shows which of the two is empty. Both paths go into one arg() call, so a "%4" inside the
    // folder is not taken for a placeholder.
    record(u"Accept %1 %2 %3|%4"_s.arg(uin).arg(cookie).arg(ToQString(folder), ToQString(fullPath)));
    if (result) *result = ChatState().transfers.acceptError;
    return ChatState().transfers.acceptAnswer;
  }
  HRESULT Refuse(DWORD uin, DWORD cookie) override { return record(u"Refuse %1 %2"_s.arg(uin).arg(cookie)); }
  HRESULT Cancel(DWORD uin, DWORD cookie) override { return record(u"Cancel %1 %2"_s.arg(uin).arg(cookie)); }
  HRESULT SetPause(int, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT Close(DWORD uin, DWORD cookie) override { return record(u"Close %1 %2"_s.arg(uin).arg(cookie)); }
  HRESULT ReportTransferInfo(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetSettings(IFileTransfersSetting**) override { return E_FAIL; }

 private:
  ~FakeFileTransfers() = default;
  // Keeps one list for all kinds of call, which preserves their order across sends, accepts and
  // closes. It returns S_OK so that simple overrides can return it directly; SendFile() and
  // Accept() drop that and return their scripted answers.
  static HRESULT record(const QString& call) {
    ChatState().transfers.calls.push_back(call);
    return S_OK;
  }
};

class FakeFileRoutes final : public Served<FakeFileRoutes, IIMDataRouteCenter> {
 public:
  // Records the hand-over and goes no further: the receiver is not used. The item is kept by
  // pointer, so edits made to it later show in the record as well.
  HRESULT Route(LPCWSTR route, IBaseData* item, IUnknown* extra, IIMDataRouteReceiver*) override {
    ComPtr<IBaseData> behaviours;
    // If extra is null or offers no IBaseData, behaviours stays empty and the route is recorded
    // all the same.
    if (extra) (void)extra->QueryInterface(behaviours.Put());
    ChatState().routed.push_back({QString::fromUtf16(route), ComPtr<IBaseData>(item), behaviours});
    return S_OK;
  }
  HRESULT Cancel(LPCWSTR, IBaseData*, IUnknown*) override { return S_OK; }
  HRESULT Next(LPCWSTR, IBaseData*, IUnknown*) override { return S_OK; }

 private:
  ~FakeFileRoutes() = default;
};

class FakeCamera final : public Served<FakeCamera, ICameraMgr> {
 public:
  // The order matters: the count goes up before the callback runs, and captureAnswer is read after
  // it. The callback therefore sees its own capture counted and can still choose the answer.
  // Without a callback the call returns at once.
  LONG StartCapture() override {
    ++ChatState().captures;
    if (ChatState().whileCapturing) testing_support::RunInNestedLoop(ChatState().whileCapturing);
    return ChatState().captureAnswer;
  }

 private:
  ~FakeCamera() = default;
};

class FakeHotKeys final : public Served<FakeHotKeys, DispatchStub<IHotKeyMgr>> {
 public:
  HRESULT RegisterHotKeys() override { return S_OK; }
  // Needs all three out pointers and a known name, and checks them together, so nothing is written
  // on failure.
  HRESULT GetHotKey(BSTR name, BOOL* usesDefault, DWORD* modifiers, DWORD* key) override {
    const auto found = ChatState().hotKeys.find(ToQString(name));
    if (!usesDefault || !modifiers || !key || found == ChatState().hotKeys.end()) return E_INVALIDARG;
    *usesDefault = found->second.usesDefault;
    *modifiers = found->second.modifiers;
    *key = found->second.key;
    return S_OK;
  }
  // Adds the name if it is new and overwrites it otherwise, so a name that GetHotKey() refused
  // before is answered afterwards.
  HRESULT SetHotKey(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD key) override {
    ChatState().hotKeys[ToQString(name)] = {usesDefault, modifiers, key};
    return S_OK;
  }

 private:
  ~FakeHotKeys() = default;
};

class FakeLongNicks final : public Served<FakeLongNicks, ILongNickName> {
 public:
  HRESULT GetLongNickInfo(DWORD uin, IBaseData** record) override {
    if (!record) return E_POINTER;
    const auto found = ChatState().longNicks.find(uin);
    if (found == ChatState().longNicks.end()) return E_FAIL;
    auto data = newData();
    (void)data->SetDword(u"dwUin", uin);
    (void)data->SetStr(u"strLongNickname", BaseData::Wide(found->second));
    *record = data.Detach();
    return S_OK;
  }
  // Adds one batch per call, even an empty one for a null or empty array, so the number of batches
  // equals the number of calls. The sink is not called and longNicks is not changed. Elements that
  // cannot be read as a DWORD are skipped.
  HRESULT UpdateLongNicks(IBaseArray* uins, IKeyedSinkBase*) override {
    std::vector<DWORD> asked;
    UINT count = 0;
    if (uins) (void)uins->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      DWORD uin = 0;
      if (SUCCEEDED(uins->GetDword(i, &uin))) asked.push_back(uin);
    }
    ChatState().longNickUpdates.push_back(std::move(asked));
    return S_OK;
  }
  HRESULT CancelUpdateLongNicks(IKeyedSinkBase*) override { return S_OK; }
  HRESULT UploadLongNick(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUploadLongNick(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  ~FakeLongNicks() = default;
};

class FakeTalkpaneSetting final : public Served<FakeTalkpaneSetting, testing_stubs::TalkpaneSettingStub> {
 public:
  HRESULT GetSendMsgByEnter(BOOL* on) override {
    *on = ChatState().settings.sendByEnter;
    return S_OK;
  }
  // The write is logged before writeAnswer is checked. With sendByEnter FALSE and a failing
  // writeAnswer, a call with TRUE adds TRUE to sendModeWrites, yet GetSendMsgByEnter() still gives
  // FALSE.
  HRESULT SetSendMsgByEnter(BOOL on) override {
    auto& settings = ChatState().settings;
    settings.sendModeWrites.push_back(on);
    if (FAILED(settings.writeAnswer)) return settings.writeAnswer;
    settings.sendByEnter = on;
    return S_OK;
  }
  HRESULT GetFaceCfg(BOOL* on) override {
    *on = ChatState().settings.faceCfg;
    return S_OK;
  }
  // Does not consult writeAnswer, unlike SetSendMsgByEnter(): the value is stored and the call
  // succeeds even while other writes are scripted to fail.
  HRESULT SetFaceCfg(BOOL on) override {
    ChatState().settings.faceCfgWrites.push_back(on);
    ChatState().settings.faceCfg = on;
    return S_OK;
  }
  HRESULT GetCharFormat(DWORD, CHARFORMAT2W*) override { return E_FAIL; }
  // Counts the write but drops the format, and GetCharFormat() fails regardless, so a caller has
  // to manage with its own default format.
  HRESULT SetCharFormat(DWORD, const CHARFORMAT2W&) override {
    ++ChatState().settings.charFormatWrites;
    return S_OK;
  }
  HRESULT GetRecvFilePath(BSTR* folder) override {
    *folder = nullptr;
    // An empty path in the state means that no folder is set, which callers see as a failure with
    // a null string.
    if (ChatState().settings.recvFilePath.isEmpty()) return E_FAIL;
    *folder = BStr(ChatState().settings.recvFilePath).Detach();
    return S_OK;
  }
  HRESULT GetTempBlackList(DWORD, IBaseArray** list) override {
    auto array = newArray();
    for (DWORD uin : ChatState().settings.tempBlackList) {
      ComPtr<IBaseData> entry;
      if (SUCCEEDED(array->CreateData(entry.Put())) && entry) (void)entry->SetDword(u"dwTempID", uin);
    }
    *list = array.Detach();
    return S_OK;
  }
  // Replaces the whole list instead of merging; a null or empty array clears it. Each attempt is
  // counted, but the failure check comes before the clearing, so a refused write leaves the old
  // entries in place.
  HRESULT SetTempBlackList(DWORD, IBaseArray* list) override {
    auto& settings = ChatState().settings;
    ++settings.tempBlackListWrites;
    if (FAILED(settings.writeAnswer)) return settings.writeAnswer;
    settings.tempBlackList.clear();
    UINT count = 0;
    if (list) (void)list->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      DWORD uin = 0;
      // Entries without a dwTempID are skipped, so the stored list can be shorter than the array.
      if (SUCCEEDED(list->GetData(i, entry.Put())) && entry && SUCCEEDED(entry->GetDword(u"dwTempID", &uin)))
        settings.tempBlackList.push_back(uin);
    }
    return S_OK;
  }
  // Succeeds whether or not the uin is listed; the answer is in the out values. For the list {11,
  // 22, 33}, uin 22 gives TRUE and index 1, and uin 44 gives FALSE and -1.
  HRESULT IsInTempBlackList(DWORD uin, BOOL* found, LONG* index) override {
    const auto& list = ChatState().settings.tempBlackList;
    const auto at = std::find(list.begin(), list.end(), uin);
    *found = at != list.end();
    *index = *found ? LONG(at - list.begin()) : -1;
    return S_OK;
  }
  HRESULT GetCloseAfterSend(BOOL* on) override {
    if (!on) return E_INVALIDARG;
    *on = ChatState().closeAfterSend;
    return S_OK;
  }
  HRESULT GetShowSidebar(BOOL* on) override {
    if (!on) return E_INVALIDARG;
    *on = ChatState().showSidebar;
    return S_OK;
  }
  HRESULT GetFramePosition(DWORD key, RECT* rect) override {
    const auto found = ChatState().framePositions.find(key);
    if (!rect || found == ChatState().framePositions.end()) return E_FAIL;
    *rect = found->second;
    return S_OK;
  }
  // Stores the rectangle first, so it can be read back even when setFramePositionAnswer is a
  // failure.
  HRESULT SetFramePosition(DWORD key, RECT rect) override {
    ChatState().framePositions[key] = rect;
    return ChatState().setFramePositionAnswer;
  }

 private:
  ~FakeTalkpaneSetting() = default;
};

class FakeCustomFaces final : public Served<FakeCustomFaces, ICustomFaceMgr> {
 public:
  HRESULT ShowFacePicker(LONG, LONG, LONG, LONG, void*) override { return E_NOTIMPL; }
  HRESULT ShowAddFaceDialog(BSTR) override { return E_NOTIMPL; }
  HRESULT CloseFacePicker() override { return E_NOTIMPL; }
  HRESULT AddCustomFace(BSTR*, LONG*, BSTR, BSTR, BSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteCustomFace(BSTR) override { return E_NOTIMPL; }
  HRESULT GetCustomFaceCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetCustomFaces(IBaseArray**) override { return E_NOTIMPL; }
  // Each record carries the shortcut alone; the path and system index of a face are given out by
  // MatchShortcutSuffix().
  HRESULT GetAllFaces(IBaseArray** faces) override {
    if (!faces) return E_POINTER;
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.Put())) return E_OUTOFMEMORY;
    for (const ChatFakeState::Face& face : ChatState().faces) {
      auto record = newData();
      (void)record->SetStr(u"strShortCut", BaseData::Wide(face.shortcut));
      (void)list->AddData(record.get());
    }
    *faces = list.Detach();
    return S_OK;
  }
  HRESULT FindFaceById(BSTR, LONG*, IBaseData**) override { return E_NOTIMPL; }
  // Compares the whole text with each shortcut, ignoring case, and the first equal face wins. For
  // the shortcut "/wx", the text "/WX" matches with length 3, while "hi/wx" fails. Texts without a
  // match are logged too.
  HRESULT MatchShortcutSuffix(BSTR text, BSTR* path, LONG* length, LONG* sysIndex) override {
    if (!path || !length || !sysIndex) return E_POINTER;
    const QString shortcut = ToQString(text);
    ChatState().shortcutMatches.push_back(shortcut);
    for (const ChatFakeState::Face& face : ChatState().faces) {
      if (face.shortcut.compare(shortcut, Qt::CaseInsensitive) != 0) continue;
      *path = ToBstr(face.path);
      *length = LONG(face.shortcut.size());
      *sysIndex = face.sysIndex;
      return S_OK;
    }
    return E_FAIL;
  }
  HRESULT GetSysFaceCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetSysFaces(IBaseArray**) override { return E_NOTIMPL; }

 private:
  ~FakeCustomFaces() = default;
};

using ComModule::CreateServed;

// Hands out the one object held in the state, so a test and the code under test work on the same
// instance. exitFlow has to be set before this class is requested.
HRESULT ServeExitFlow(REFIID riid, void** object) { return ChatState().exitFlow->QueryInterface(riid, object); }

const ComModule::ServedClass kChatClasses[] = {
    {&CLSID_FakeStockCodeSearcher, u"FakeStockCodeSearcher", CreateServed<FakeStockCodeSearcher>},
    {&CLSID_FakeStockReference, u"FakeStockReference", CreateServed<testing_stubs::TableStockReference<ChatStocks>>},
    {&CLSID_FakeStockMarket, u"FakeStockMarket", CreateServed<FakeStockMarket>},
    {&CLSID_FakeSameSelfStk, u"FakeSameSelfStk", CreateServed<FakeSameSelfStk>},
    {&CLSID_FakeFileTransferFrame, u"FakeFileTransferFrame", CreateServed<FakeFileTransferFrame>},
    {&CLSID_FakeCamera, u"FakeCamera", CreateServed<FakeCamera>},
    {&CLSID_FakeFileTransfers, u"FakeFileTransfers", CreateServed<FakeFileTransfers>},
    {&CLSID_FakeFileRoutes, u"FakeFileRoutes", CreateServed<FakeFileRoutes>},
    {&CLSID_FakeHotKeys, u"FakeHotKeys", CreateServed<FakeHotKeys>},
    {&CLSID_FakeLongNicks, u"FakeLongNicks", CreateServed<FakeLongNicks>},
    {&CLSID_FakeTalkpaneSetting, u"FakeTalkpaneSetting", CreateServed<FakeTalkpaneSetting>},
    {&CLSID_FakeExitFlow, u"FakeExitFlow", ServeExitFlow},
    {&CLSID_FakeCustomFaces, u"FakeCustomFaces", CreateServed<FakeCustomFaces>},
};

}  // namespace

// The table has internal linkage, so this function is its way out. ui_fakes.cpp declares the
// function by hand, so a change of signature has to be made there too.
std::span<const ComModule::ServedClass> ChatFakeClasses() { return kChatClasses; }

}  // namespace testing_ui

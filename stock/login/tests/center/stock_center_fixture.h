// A stock centre against the fake stock servers: the real NetWork processors and push
// dispatch, and stand-ins for the pre-login (pointing at the fake's two ports), the ticket
// service, the reference data, the market service and the own-stock lists.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "interfaces/cs_processor.h"
#include "interfaces/self_stock.h"
#include "interfaces/service_ticket.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stock_center.h"
#include "stock_pre_login.h"
#include "stock_push_data_mgr.h"
#include "testing/core/network_components.h"
#include "testing/event_loop.h"
#include "testing/stock/fake_stock_server.h"
#include "testing/stubs/fake_stock_market.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/recording_sink.h"
#include "testing/stubs/self_stock_stubs.h"

namespace stock_test {

using testing_stock::FakeStockServer;
using testing_stubs::FakeStockMarket;
using testing_stubs::FakeStockReference;
using testing_stubs::RecordingSink;

constexpr DWORD kLoopback = 0x0100007F;

// Answers at once with one Market and one Rebuild server.
class FakePreLogin final : public ComObject<FakePreLogin, SingleThreadCount, DispatchStub<stock::IStockPreLogin>> {
 public:
  // Both ports are read when the request comes, so they have to be filled in before a login; SetUp
  // does it once the fake server listens.
  WORD marketPort = 0;
  WORD rebuildPort = 0;
  // The sink is called before this method returns, so a caller gets its servers while still inside
  // its own request.
  HRESULT RequestPreLoginData(ISinkHelper* sink) override {
    ComPtr<IBaseData> data;
    if (!BaseData::CreateData(data.Put())) return E_FAIL;
    // Puts a list with a single server under the given name. Both lists name the loopback address,
    // so only the port tells the Market side from the Rebuild side.
    const auto add = [&](const char16_t* name, WORD port) {
      ComPtr<IBaseArray> list;
      ComPtr<IBaseData> server;
      (void)data->CreateArray(name, list.Put());
      (void)list->CreateData(server.Put());
      (void)server->SetDword(u"SERVER_IP", kLoopback);
      (void)server->SetWord(u"SERVER_PORT", port);
    };
    add(u"arrServerInfo_Market", marketPort);
    add(u"arrServerInfo_Rebuild", rebuildPort);
    return sink->OnResult(CallbackResult::Success, data.get());
  }

 private:
  ~FakePreLogin() = default;
};

class FakeTickets final : public ComObject<FakeTickets, SingleThreadCount, DispatchStub<IServiceTicketMgr>> {
 public:
  // A null array means that there is no ticket and makes GetTicket fail. The test is isNull, so an
  // empty array that is not null would still be handed out.
  QByteArray ticket = QByteArrayLiteral("stock-ticket");
  int updates = 0;
  HRESULT GetTicket(BYTE type, IBaseData** out) override {
    // Only type 0 has a ticket. CreateData stands last in the condition, so `out` is not written
    // when the type is wrong or the ticket is null.
    if (type != 0 || ticket.isNull() || !BaseData::CreateData(out)) return HRESULT(0x80070490);
    QByteArray bytes = ticket;
    // The ticket goes out with a closing zero byte, so the 12 characters of "stock-ticket" make a
    // buffer of 13 bytes. The byte is added to a copy, otherwise the ticket would grow with each
    // call.
    bytes.append('\0');
    CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
    return (*out)->SetMem(u"bufTicketData", buffer.GetBuffer());
  }
  HRESULT UpdateTicket(BYTE) override {
    // Only counts the request; the ticket itself stays as the test set it.
    ++updates;
    return S_OK;
  }
  HRESULT StopUpdate(BYTE) override { return E_NOTIMPL; }
  HRESULT RequestTicket(BYTE, IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSink(IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT SetTicketData(IBuffer*) override { return E_NOTIMPL; }

 private:
  ~FakeTickets() = default;
};

// Folder 1 holds the keys of `marketTypes` (code "X"); no folders when it is empty.
class FakeSelfStocks final : public ComObject<FakeSelfStocks, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  int updates = 0;
  std::vector<DWORD> marketTypes;
  HRESULT UpdateAllSelfStock(IUnknown*) override {
    ++updates;
    return S_OK;
  }
  // With no market types this still succeeds and gives an empty list, so a centre without own
  // stocks sees "no folders" and not an error.
  HRESULT GetStockFolderIds(IBaseArray** ids) override {
    if (!BaseData::CreateArray(ids)) return E_FAIL;
    if (!marketTypes.empty()) (void)(*ids)->AddDword(1);
    return S_OK;
  }
  HRESULT GetFolderStockList(DWORD folder, IBaseArray** keys) override {
    // The only folder is the one GetFolderStockIds names, number 1. Detach below passes the
    // array's reference on to the caller.
    if (folder != 1 || marketTypes.empty()) return HRESULT(0x80070490);
    *keys = KeysOf(marketTypes).Detach();
    return S_OK;
  }
  // Makes one key per type, in the given order and with duplicates kept. It is static and public
  // so that a test can also build the list of changed keys for an own-stock event.
  static ComPtr<IBaseArray> KeysOf(const std::vector<DWORD>& types) {
    ComPtr<IBaseArray> keys;
    if (!BaseData::CreateArray(keys.Put())) return {};
    for (DWORD type : types) {
      ComPtr<IBaseData> key;
      (void)keys->CreateData(key.Put());
      (void)key->SetDword(u"dwMarketType", type);
      (void)key->SetStr(u"strStockCode", u"X");
    }
    return keys;
  }

 private:
  ~FakeSelfStocks() = default;
};

// One object takes both the login and the status events, so a single log shows the order in which
// the two kinds arrive.
class LoginEvents final : public ComObject<LoginEvents, SingleThreadCount, IStockLoginEvent, IStockStatusEvent> {
 public:
  // "start", "end", "succeeded N", "status o->o i->i".
  std::vector<std::string> log;
  HRESULT OnLoginStart() override { return note("start"); }
  HRESULT OnLoginEnd() override { return note("end"); }
  // The first argument is left out of the log; the second is the running number of the successful
  // login.
  HRESULT OnLoginSucceeded(LONG, LONG times) override { return note("succeeded " + std::to_string(times)); }
  // Each pair is old value, then new value. Going online with the initialisation flag unchanged at
  // 0 reads "status 0->1 0->0".
  HRESULT OnStatusChanged(BOOL onlineOld, BOOL online, BOOL initOld, BOOL init) override {
    return note("status " + std::to_string(onlineOld) + "->" + std::to_string(online) + " " + std::to_string(initOld) +
                "->" + std::to_string(init));
  }

 private:
  ~LoginEvents() = default;
  HRESULT note(std::string line) {
    log.push_back(std::move(line));
    return S_OK;
  }
};

class StockCenterTest : public ::testing::Test {
 protected:
  // Prepares the surroundings but makes no centre: a test first adjusts the fakes or the clock and
  // then calls MakeCenter.
  void SetUp() override {
    ASSERT_TRUE(core.started());
    // The reference data knows the two market indexes, by market type alone: the own stocks'
    // keys say code "X".
    reference->keyMatch = FakeStockReference::KeyMatch::MarketType;
    // The ids 1 and 2 are the stock indexes that later appear in the market fake's list of
    // subscriptions.
    reference->Add(1, {0x1100, QStringLiteral("1A0001"), {}});
    reference->Add(2, {0x1200, QStringLiteral("2A01"), {}});
    reference->version = 7;
    ASSERT_TRUE(server.listen());
    // The ports can be asked for only after listen() has succeeded, hence the ASSERT before it.
    preLogin->marketPort = server.port(FakeStockServer::Market);
    preLogin->rebuildPort = server.port(FakeStockServer::Rebuild);
    // The events object has two interface bases, so each cast picks the pointer that belongs to
    // the id it is registered under.
    core.registerExtension(uuidof<IStockLoginEvent>(), static_cast<IStockLoginEvent*>(events.get()));
    core.registerExtension(uuidof<IStockStatusEvent>(), static_cast<IStockStatusEvent*>(events.get()));
    // This and the next function read the fixture's flags at each call, so a test can take the
    // network or the IM side down while the centre is running.
    environment.networkUp = [this] { return networkUp; };
    environment.imOnline = [this] { return imOnline; };
    // A fixed draw makes the delays predictable: the first relogin comes after 5000 + 1234 = 6234
    // ms.
    environment.random = [] { return 1234; };
  }

  // A started centre; the push dispatch reaches it and the fakes.
  ComPtr<stock::CStockCenter> MakeCenter() {
    // The dispatch is made before the centre because Lookup hands it out to the centre. The centre
    // does not exist yet at this point, so the function looks at `center` when it is called and
    // not now.
    pushes = stock::CStockPushDataMgr::Make([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IStockCenter>() && center) return center->QueryInterface(riid, out);
      return Lookup(riid, out);
    });
    center = stock::CStockCenter::Make([this](REFIID riid, void** out) { return Lookup(riid, out); }, environment);
    EXPECT_EQ(center->OnStart(), S_OK);
    return center;
  }

  HRESULT Lookup(REFIID riid, void** out) {
    if (extraServices && SUCCEEDED(extraServices(riid, out))) return S_OK;
    if (riid == uuidof<IIMConnectionMgr>())
      return connections ? connections->QueryInterface(riid, out)
                         : core.service<IIMConnectionMgr>()->QueryInterface(riid, out);
    if (riid == uuidof<stock::IStockPreLogin>()) return preLogin->QueryInterface(riid, out);
    if (riid == uuidof<stock::IStockPushDataMgr>()) return pushes->QueryInterface(riid, out);
    if (riid == uuidof<IServiceTicketMgr>()) return tickets->QueryInterface(riid, out);
    if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, out);
    if (riid == uuidof<IStockMarket>()) return market->QueryInterface(riid, out);
    if (riid == uuidof<ISelfStockMgr>()) return selfStocks->QueryInterface(riid, out);
    return E_NOINTERFACE;
  }

  // Logs in and waits for the outcome; the sink's codes.
  std::vector<LONG> LoginAndWait(ComPtr<RecordingSink>& sink) {
    // A fresh sink for each login keeps the codes of an earlier one out. It is handed back through
    // the reference so that the caller can read the prompt afterwards.
    sink = RecordingSink::Make();
    EXPECT_EQ(center->Login(sink->plain()), S_OK);
    // Turns the event loop until the first code arrives. If none does, the returned list is empty
    // and the caller's comparison fails too.
    EXPECT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
    return sink->codes;
  }

  // Gives an empty string when the sink has received no data.
  static QString PromptOf(RecordingSink* sink) {
    QString prompt;
    if (sink->last()) (void)BaseData::GetStr(sink->last(), u"@CallbackResult_strFailPrompt", prompt);
    return prompt;
  }

  // Members are destroyed in reverse order, so the references to the centre and the dispatch go
  // first, while the fakes, the server and the core that they use still exist.
  testing_core::TestCore core{testing_core::NetworkComponents()};
  FakeStockServer server;
  ComPtr<FakePreLogin> preLogin = FakePreLogin::Make();
  ComPtr<FakeTickets> tickets = FakeTickets::Make();
  ComPtr<FakeStockReference> reference = FakeStockReference::Make();
  ComPtr<FakeStockMarket> market = FakeStockMarket::Make();
  ComPtr<FakeSelfStocks> selfStocks = FakeSelfStocks::Make();
  ComPtr<LoginEvents> events = LoginEvents::Make();
  ComPtr<IIMConnectionMgr> connections;  // null: the core's
  ServiceSource extraServices;           // asked before the stand-ins above
  stock::StockCenterEnvironment environment;
  bool networkUp = true;
  bool imOnline = true;
  ComPtr<stock::CStockPushDataMgr> pushes;
  ComPtr<stock::CStockCenter> center;
};

}  // namespace stock_test

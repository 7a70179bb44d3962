// The pre-login: one pair of list requests for all waiting callers, and a result that holds
// only the lists that came.
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/server_list.h"
#include "shared/base_data.h"
#include "stock_pre_login.h"
#include "testing/stubs/recording_sink.h"

using namespace stock;
using testing_stubs::RecordingSink;

namespace {

// Kernel's server list manager: keeps each request's type and sink; refuses the listed types.
class FakeMiscSvrListMgr final
    : public ComObject<FakeMiscSvrListMgr, SingleThreadCount, DispatchStub<IMiscSvrListMgr>> {
 public:
  struct Request {
    BYTE type;
    ComPtr<IKeyedCallbackSink> sink;
  };
  std::vector<Request> requests;
  std::vector<BYTE> refused;

  HRESULT RequestMiscSvrList(BYTE type, IKeyedCallbackSink* sink) override {
    for (BYTE r : refused)
      if (r == type) return E_FAIL;
    requests.push_back({type, ComPtr<IKeyedCallbackSink>(sink)});
    return S_OK;
  }

  // Answers the request of `type` with a list of one server on `port`.
  void Answer(BYTE type, LONG result, WORD port) {
    ComPtr<IBaseData> data;
    ASSERT_TRUE(BaseData::CreateData(data.Put()));
    ComPtr<IBaseArray> servers;
    ASSERT_EQ(data->CreateArray(u"arrServerInfo", servers.Put()), S_OK);
    ComPtr<IBaseData> server;
    ASSERT_EQ(servers->CreateData(server.Put()), S_OK);
    ASSERT_EQ(server->SetDword(u"SERVER_IP", 0x0100007F), S_OK);
    ASSERT_EQ(server->SetWord(u"SERVER_PORT", port), S_OK);
    for (const Request& r : requests)
      if (r.type == type) r.sink->OnResult(result, type, data.get());
  }

 private:
  ~FakeMiscSvrListMgr() = default;
};

class StockPreLoginTest : public ::testing::Test {
 protected:
  StockPreLoginTest() {
    m_preLogin->SetServiceSource([this](REFIID riid, void** out) {
      if (!m_lists) return E_NOTFOUND;
      return m_lists->QueryInterface(riid, out);
    });
  }

  // The port of the one server of a result's list, 0 without the list.
  static WORD PortIn(IBaseData* result, LPCWSTR name) {
    ComPtr<IBaseArray> list;
    ComPtr<IBaseData> server;
    WORD port = 0;
    if (FAILED(result->GetArray(name, list.Put())) || FAILED(list->GetData(0, server.Put())) ||
        FAILED(server->GetWord(u"SERVER_PORT", &port)))
      return 0;
    return port;
  }

  ComPtr<FakeMiscSvrListMgr> m_lists{new FakeMiscSvrListMgr};
  ComPtr<CStockPreLogin> m_preLogin{new CStockPreLogin};
};

TEST_F(StockPreLoginTest, CallersWaitingTogetherShareOneRequestAndOneResult) {
  ComPtr<RecordingSink> first(new RecordingSink), second(new RecordingSink);
  ASSERT_EQ(m_preLogin->RequestPreLoginData(first.get()), S_OK);
  ASSERT_EQ(m_preLogin->RequestPreLoginData(second.get()), S_OK);
  ASSERT_EQ(m_preLogin->RequestPreLoginData(first.get()), S_OK);  // already waiting
  ASSERT_EQ(m_lists->requests.size(), 2u);
  EXPECT_EQ(m_lists->requests[0].type, 2);
  EXPECT_EQ(m_lists->requests[1].type, 3);

  m_lists->Answer(3, -2, 3003);
  EXPECT_TRUE(first->codes.empty());
  m_lists->Answer(2, -2, 2002);
  EXPECT_EQ(first->codes, std::vector<LONG>{-2});
  EXPECT_EQ(second->codes, std::vector<LONG>{-2});
  ASSERT_EQ(first->last(), second->last());
  EXPECT_EQ(PortIn(first->last(), u"arrServerInfo_Market"), 2002);
  EXPECT_EQ(PortIn(first->last(), u"arrServerInfo_Rebuild"), 3003);

  m_lists->Answer(2, -2, 2002);  // a late answer with nobody waiting
  EXPECT_EQ(first->codes.size(), 1u);
}

TEST_F(StockPreLoginTest, AFailedListIsLeftOut) {
  ComPtr<RecordingSink> sink(new RecordingSink);
  ASSERT_EQ(m_preLogin->RequestPreLoginData(sink.get()), S_OK);
  m_lists->Answer(2, -5, 2002);
  m_lists->Answer(3, -2, 3003);
  ASSERT_EQ(sink->codes, std::vector<LONG>{-2});
  EXPECT_EQ(PortIn(sink->last(), u"arrServerInfo_Market"), 0);
  EXPECT_EQ(PortIn(sink->last(), u"arrServerInfo_Rebuild"), 3003);
}

TEST_F(StockPreLoginTest, ARefusedRequestSucceedsAtOnceWithNoLists) {
  m_lists->refused = {3};
  ComPtr<RecordingSink> sink(new RecordingSink);
  ASSERT_EQ(m_preLogin->RequestPreLoginData(sink.get()), S_OK);
  ASSERT_EQ(sink->codes, std::vector<LONG>{-2});
  INT fields = -1;
  ASSERT_EQ(sink->last()->GetCount(&fields), S_OK);
  EXPECT_EQ(fields, 0);

  // Without the list manager the same; the next request starts afresh.
  m_lists = nullptr;
  ComPtr<RecordingSink> again(new RecordingSink);
  ASSERT_EQ(m_preLogin->RequestPreLoginData(again.get()), S_OK);
  EXPECT_EQ(again->codes, std::vector<LONG>{-2});
}

}  // namespace

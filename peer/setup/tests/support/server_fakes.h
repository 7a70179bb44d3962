// What the set-up tests put in place of the login server's side: the request sender that
// keeps each request for the test to answer, the server lists, the sync server setting, and
// a scripted random draw.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "interfaces/cs_processor.h"
#include "interfaces/server_list.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"
#include "storage/config.h"

namespace peer_test {

// The login server's request sender: keeps each request it takes.
class FakeCsSender final : public ComObject<FakeCsSender, SingleThreadCount, ICSSender> {
 public:
  struct Sent {
    ComPtr<IBaseData> request;
    ComPtr<IProtocolParseBase> coder;
    ComPtr<ICSReplySink> sink;
  };
  HRESULT SendCommand(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG) override {
    if (answer != S_OK) return answer;
    sent.push_back({ComPtr<IBaseData>(request), ComPtr<IProtocolParseBase>(coder), ComPtr<ICSReplySink>(sink)});
    return S_OK;
  }
  HRESULT CancelBySink(ICSReplySink*) override { return S_OK; }
  HRESULT CancelByRequest(IBaseData*) override { return S_OK; }

  // Answers a request as the server's acknowledgement would, with its command and `code`.
  void Acknowledge(const Sent& request, DWORD code) {
    ComPtr<IBaseData> reply;
    ASSERT_TRUE(BaseData::CreateData(reply.Put()));
    WORD cmd = 0;
    WORD subCmd = 0;
    (void)request.request->GetWord(u"wCsCmdNo:", &cmd);
    (void)request.request->GetWord(u"wSubCmdNo:", &subCmd);
    reply->SetWord(u"wCsCmdNo:", cmd);
    reply->SetWord(u"wSubCmdNo:", subCmd);
    reply->SetDword(u"dwRetCode", code);
    (void)request.sink->OnReply(reply.get(), request.request.get());
  }

  HRESULT answer = S_OK;  // what SendCommand answers; a request is kept only with S_OK
  std::vector<Sent> sent;

 private:
  ~FakeCsSender() = default;
};

// The server lists, by list type: none until an entry is added.
class FakeServerLists final : public ComObject<FakeServerLists, SingleThreadCount, DispatchStub<IServerListMgr>> {
 public:
  // A new entry of list `type` with its address; the caller adds the other fields.
  ComPtr<IBaseData> Add(BYTE type, const char16_t* ip, WORD port) {
    ComPtr<IBaseArray>& list = lists[type];
    if (!list) {
      EXPECT_TRUE(BaseData::CreateArray(list.Put()));
    }
    ComPtr<IBaseData> entry;
    EXPECT_EQ(list->CreateData(entry.Put()), S_OK);
    entry->SetDword(u"dwServerIp", UtilNetWorkHelper::StringToIP(QString::fromUtf16(ip)));
    entry->SetWord(u"wServerPort", port);
    return entry;
  }
  HRESULT GetServerList(BYTE type, IBaseArray** list) override {
    const auto found = lists.find(type);
    if (found == lists.end() || !found->second) return E_NOTFOUND;
    *list = ComPtr<IBaseArray>(found->second).Detach();
    return S_OK;
  }
  HRESULT RequestServerList(BYTE, IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSink(IKeyedCallbackSink*) override { return E_NOTIMPL; }

  std::map<BYTE, ComPtr<IBaseArray>> lists;

 private:
  ~FakeServerLists() = default;
};

// The sync server of the platform settings; an empty address and port 0 clear it.
inline void ConfigureSyncServer(const QString& ip, WORD port) {
  ComPtr<IBaseData> settings;
  ASSERT_TRUE(BaseData::CreateData(settings.Put()));
  settings->SetStr(u"LONGCONN_SERVER_SYNSERVERIP1", BaseData::Wide(ip));
  settings->SetWord(u"LONGCONN_SERVER_SYNSERVER1PORT", port);
  ASSERT_TRUE(SUCCEEDED(BaseConfig::SetConfigData(QStringLiteral("platform"), settings.get(), 0)));
}

// Draws the given numbers in turn, then 0.
inline std::function<int()> Draws(std::deque<int> numbers) {
  return [numbers]() mutable {
    const int next = numbers.empty() ? 0 : numbers.front();
    if (!numbers.empty()) numbers.pop_front();
    return next;
  };
}

}  // namespace peer_test

// The client-server processor: owns one channel to one server, numbers, codes and sends
// requests, remembers them until their reply or time-out, drops repeated packets and hands
// server pushes to its event sink.
#pragma once

#include <compare>
#include <map>
#include <memory>

#include <QString>

#include "component_object.h"
#include "interfaces/channel.h"
#include "interfaces/cs_processor.h"
#include "network/cs_protocol.h"
#include "network/seq_manager.h"

struct IBaseArray;

class CIMCSProcessorForLogin final
    : public CComponentObject<CIMCSProcessorForLogin, ICSSender, DispatchStub<IIMCSProcessorForLogin>> {
 public:
  CIMCSProcessorForLogin();

  // ICSSender
  HRESULT SendCommand(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) override;
  HRESULT CancelBySink(ICSReplySink* sink) override;
  HRESULT CancelByRequest(IBaseData* request) override;

  // IIMCSProcessorForLogin
  HRESULT SetServer(BSTR address, LONG port, LONG type) override;
  HRESULT Start() override;
  HRESULT Stop() override;
  HRESULT AttachChannel(IIMChannel* channel) override;
  HRESULT DetachChannel(IIMChannel** channel) override;
  HRESULT SetEventSink(ICSProcessorSink* sink) override;
  HRESULT SetOption(IBaseData* options) override;
  HRESULT GetConnectType(LONG* type) override;
  HRESULT ClearPending() override;

  // IIMComponent: shut-down drops every waiting request silently and lets go of the channel.
  HRESULT OnStop() override;

 private:
  class ChannelSink;

  struct PendingKey {
    WORD cmd;
    WORD subCmd;
    WORD seq;
    auto operator<=>(const PendingKey&) const = default;
  };
  struct Pending {
    PendingKey key{};
    int crypt = 1;
    DWORD cookie = 0;
    ComPtr<IProtocolParseBase> coder;
    ComPtr<ICSReplySink> sink;
    ComPtr<IBaseArray> keys;
    ComPtr<IBaseData> request;
  };

  ~CIMCSProcessorForLogin() override;

  // Channel events.
  HRESULT OnChannelRecv(LPCWSTR error, LONG length, const BYTE* data, BOOL* handled);
  HRESULT OnChannelSendTimeOut(DWORD cookie, BOOL* handled);
  HRESULT OnChannelConnect(LONG error);
  HRESULT OnChannelClose(LONG error);

  void HandleReply(std::map<PendingKey, Pending>::iterator it, DWORD fromUin, DWORD toUin, BOOL* handled);
  void HandlePush(const PendingKey& key, const CsPacket::Header& header, BOOL* handled);
  // Drops the records that `match` selects and deletes their packets; nobody is told.
  template <typename Match>
  void DropPending(Match match);
  // Calls `tell` with the event sink, if there is one; the processor and the sink stay alive
  // meanwhile, as the sink may drop either.
  template <typename Tell>
  void TellEventSink(Tell tell);
  // Ends a request with its time-out (the record is already out of the map).
  void TimeOut(const Pending& record);
  void ReleaseChannel();
  void Shutdown();

  std::unique_ptr<CIMCSProtocol> m_codec;
  std::map<PendingKey, Pending> m_pending;
  ComPtr<ICSProcessorSink> m_eventSink;
  CCsSeqManager m_seq;
  bool m_started = false;
  LONG m_connectType = kConnectTcp;
  QString m_address;
  LONG m_port = 0;
  ComPtr<IIMChannel> m_channel;
  ComPtr<ChannelSink> m_channelSink;
  bool m_noCrypt = false;
};

// What the TCP and the UDP channel share: the server's address and port, the data sender that
// repeats what they send, their sinks, and the channel answers that need no more than these.
#pragma once

#include <QString>

#include "channel_util.h"
#include "interfaces/channel.h"
#include "network/sink_list.h"

template <typename Channel, typename Sender, LONG kKind>
class CChannelCommon : public ComObject<Channel, SingleThreadCount, DispatchStub<IIMChannel>> {
 public:
  HRESULT GetChannelInfo(LONG* kind, BSTR* address, WORD* port) override {
    return ChannelUtil::ChannelInfo(kKind, m_address, m_port, kind, address, port);
  }
  HRESULT DeletePacket(DWORD cookie) override { return m_sender.DeletePacket(cookie) ? S_OK : E_INVALIDARG; }
  // The channel stays alive while its sinks hear of the time-outs.
  HRESULT TimeOutAllPackets() override {
    const ComPtr<Channel> self(static_cast<Channel*>(this));
    m_sender.ForceAllPacketsTimeOut();
    return S_OK;
  }
  HRESULT AddSink(IIMChannelSink* sink) override {
    m_sinks.Add(sink);
    return S_OK;
  }

 protected:
  QString m_address;
  WORD m_port = 0;
  Sender m_sender;
  CCallbackSinkList<IIMChannelSink> m_sinks;
};

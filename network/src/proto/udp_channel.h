// The UDP channel: every packet is one datagram to the server, sent through a reliable
// data sender over one UDP object bound to a local port.
#pragma once

#include <QString>

#include "interfaces/channel.h"
#include "network/sink_list.h"
#include "network/socket_base.h"
#include "network/udp_data_sender.h"

class CUDPChannel final : public ComObject<CUDPChannel, SingleThreadCount, DispatchStub<IIMChannel>>,
                          public VUDPObjectSink,
                          public VUDPDataSenderTimeOutCallback {
 public:
  CUDPChannel();

  // One count for the channel and its socket sink.
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetChannelInfo(LONG* kind, BSTR* address, WORD* port) override;
  HRESULT SetServerAddr(BSTR address, WORD port) override;
  HRESULT Open(BSTR address, WORD port, IBaseData* options) override;
  HRESULT SendData(LONG length, const BYTE* data, DWORD* cookie, IBaseData* settings, LONG retry) override;
  HRESULT DeletePacket(DWORD cookie) override;
  HRESULT TimeOutAllPackets() override;
  HRESULT AddSink(IIMChannelSink* sink) override;
  HRESULT RemoveSink(IIMChannelSink* sink) override;

  void OnOpen(LPCWSTR error, LPCWSTR address, UINT port) override;
  void OnRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled) override;
  void OnClose(LPCWSTR error) override;

  void OnSendDataTimeOut(CDataSenderBase* sender, LPCWSTR address, WORD port, DWORD cookie) override;

 private:
  ~CUDPChannel() override;

  // The address to send to: the stored one when it is dotted, else the resolver's cached
  // address of the host, else the host text itself. Empty when the resolver cannot be had.
  QString Destination() const;
  // Whether a datagram came from the server the channel sends to.
  bool FromServer(LPCWSTR address, UINT port) const;

  QString m_address;
  WORD m_port = 0;
  VUDPObject* m_udp = nullptr;
  bool m_openFailed = false;
  CUDPDataSender m_sender;
  CCallbackSinkList<IIMChannelSink> m_sinks;
};

// The UDP channel: every packet is one datagram to the server, sent through a reliable
// data sender over one UDP object bound to a local port.
#pragma once

#include <QString>

#include "channel_common.h"
#include "network/socket_base.h"
#include "network/udp_data_sender.h"

class CUDPChannel final : public CChannelCommon<CUDPChannel, CUDPDataSender, kChannelUdp>,
                          public VUDPObjectSink,
                          public VUDPDataSenderTimeOutCallback {
 public:
  CUDPChannel();

  // One count for the channel and its socket sink.
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT SetServerAddr(BSTR address, WORD port) override;
  HRESULT Open(BSTR address, WORD port, IBaseData* options) override;
  HRESULT SendData(LONG length, const BYTE* data, DWORD* cookie, IBaseData* settings, LONG retry) override;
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

  VUDPObject* m_udp = nullptr;
  bool m_openFailed = false;
};

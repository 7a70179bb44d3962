// The TCP channel: one connection made by a connector; the stream cuts the received bytes
// into packets by their length field, and a stream data sender repeats what it sends.
#pragma once

#include "channel_common.h"
#include "network/socket_base.h"
#include "network/udp_data_sender.h"

class CTCPChannel final : public CChannelCommon<CTCPChannel, CTCPDataSender, kChannelTcp>,
                          public VConnectTCPSink,
                          public VTCPSocketSink,
                          public VUDPDataSenderTimeOutCallback {
 public:
  // Largest packet the channel sends.
  static constexpr LONG kMaxSend = 0xFFFD;

  CTCPChannel();

  // One count for the channel and its stream sink.
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT SetServerAddr(BSTR address, WORD port) override;
  HRESULT Open(BSTR address, WORD port, IBaseData* options) override;
  HRESULT SendData(LONG length, const BYTE* data, DWORD* cookie, IBaseData* settings, LONG retry) override;
  HRESULT RemoveSink(IIMChannelSink* sink) override;

  void OnConnect(LPCWSTR error, VTCPSocket* stream) override;

  void OnSend(LPCWSTR error) override;
  void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) override;
  void OnClose(LPCWSTR error) override;

  void OnSendDataTimeOut(CDataSenderBase* sender, LPCWSTR address, WORD port, DWORD cookie) override;

 private:
  ~CTCPChannel() override;

  void ReleaseStream();

  VConnectTCP* m_connector = nullptr;
  VTCPSocket* m_stream = nullptr;
  bool m_opened = false;
};

// CStreamSender: the requesting side of a media stream. It makes the long connection and
// sends the request, agrees on the packet size once the connection is up, sends the
// application's frames and commands, passes on what the peer sends back and reports the end
// of the stream with its reason.
#pragma once

#include <optional>

#include "endpoint/stream_endpoint.h"
#include "helpers/peer_identity.h"
#include "interfaces/peer_stream.h"
#include "port/visibility.h"

namespace peerway {

class ZV_TEST_API CStreamSender : public ComObject<CStreamSender, SingleThreadCount, IStreamSender>,
                                  private CStreamEndpoint {
 public:
  explicit CStreamSender(ServiceSource services = PlatformService);

  HRESULT SetSink(IStreamSink* sink) override;
  HRESULT Reserved(DWORD value) override;
  HRESULT SetLongConnection(ILongConnection* connection) override;
  HRESULT Init(const GUID* application, DWORD unused1, DWORD unused2, DWORD unused3, DWORD targetUin, DWORD sessionId,
               WORD applyType) override;
  HRESULT Start() override;
  HRESULT SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) override;
  HRESULT Close() override;
  HRESULT SendCommand(WORD command, IBuffer* data) override;

 protected:
  ~CStreamSender() override;

 private:
  IUnknown* Identity() override { return static_cast<IStreamSender*>(this); }
  void OnHandShake(DWORD event, IBaseData* info) override;
  void OnConnection(DWORD event) override;
  void OnClosed(DWORD reason) override;
  void StartAgreement();

  ServiceSource m_services;           // where the long-connection manager and the network environment are found
  std::optional<GUID> m_application;  // copied: the caller's GUID need not outlive Init
  WORD m_applyType = 0;
};

}  // namespace peerway

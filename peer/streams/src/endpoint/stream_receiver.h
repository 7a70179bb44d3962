// CStreamReceiver: the answering side of a media stream. The application hands it the long
// connection adopted for the peer's request and accepts, refuses or cancels; once connected
// it answers the sender's packet-size probe, delivers the sender's frames and commands, and
// can send frames and commands back.
#pragma once

#include "endpoint/stream_endpoint.h"
#include "interfaces/peer_stream.h"
#include "port/visibility.h"

namespace peerway {

class ZV_TEST_API CStreamReceiver : public ComObject<CStreamReceiver, SingleThreadCount, IStreamReceiver>,
                                    private CStreamEndpoint {
 public:
  CStreamReceiver();

  HRESULT SetSink(IStreamSink* sink) override;
  HRESULT Reserved(DWORD value) override;
  HRESULT Accept() override;
  HRESULT SetLongConnection(ILongConnection* connection) override;
  HRESULT Refuse() override;
  HRESULT Cancel() override;
  HRESULT SendFrame(const BYTE* data, DWORD length, StreamFrameInfo* info) override;
  HRESULT SendCommand(WORD command, IBuffer* data) override;

 protected:
  ~CStreamReceiver() override;

 private:
  IUnknown* Identity() override { return static_cast<IStreamReceiver*>(this); }
  void OnHandShake(DWORD event, IBaseData* info) override;
  void OnConnection(DWORD event) override;
  void OnClosed(DWORD reason) override;
};

}  // namespace peerway

// What the stream parts (frame engine, packet-size agreement) need of the stream object
// that holds them: a way onto its long connection, and its application's call-backs.
#pragma once

#include "port/types.h"

struct IBaseData;

namespace peerway {

// The log category of everything a media stream writes.
inline constexpr const char16_t* kStreamLogTag = u"Video";

class StreamHost {
 public:
  // One coded packet with its send-info data object, as the long connection's `Send`.
  virtual HRESULT SendStreamPacket(IBaseData* sendInfo, const BYTE* data, DWORD length) = 0;
  // As the application's `OnStreamEvent` and `OnStreamFrame`.
  virtual void OnStreamEvent(DWORD code, DWORD peerUin, DWORD reason, IBaseData* data) = 0;
  virtual void OnStreamFrame(DWORD peerUin, IBaseData* frame) = 0;

 protected:
  ~StreamHost() = default;
};

}  // namespace peerway

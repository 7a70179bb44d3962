// The music a member streams into the room: content type 250 starts the MP3 player, 251 stops
// it, and the chunks of type 255 are gathered into a 61,440-byte buffer that goes to the
// player whenever the next chunk would fill it and once a file's last chunk has arrived.
// Main thread only.
#pragma once

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct ITonejackMgr;

namespace audio {

class ZV_TEST_API CMusicRelay {
 public:
  static constexpr int kBufferSize = 61440;

  explicit CMusicRelay(ServiceSource services) : m_services(std::move(services)) {}

  // One pushed chunk of a music content type; E_FAIL when the player is not served.
  HRESULT OnContent(BYTE contentType, DWORD seq, DWORD time, const QByteArray& data);
  int Gathered() const { return int(m_buffer.size()); }

 private:
  void Flush(ITonejackMgr* player);

  ServiceSource m_services;
  QByteArray m_buffer;
};

}  // namespace audio

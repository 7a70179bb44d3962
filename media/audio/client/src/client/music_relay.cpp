/*
 * Passes streamed MP3 data on to the player in large blocks and in the order received. A chunk
 * first starts a stopped player and then joins the buffer, which is flushed beforehand if the two
 * together would reach the limit, and afterwards if the chunk is its file's last. Other content
 * types return 0 before the player is even looked up.
 */
#include "client/music_relay.h"

#include "interfaces/tonejack.h"
#include "media/media_commands.h"

namespace audio {
namespace {

void StartIfStopped(ITonejackMgr* player) {
  if (!player->IsStopped()) return;
  (void)player->AddMp3File(nullptr, 1, 1);
  (void)player->Start(0);
}

}  // namespace

HRESULT CMusicRelay::OnContent(BYTE contentType, DWORD seq, DWORD time, const QByteArray& data) {
  using namespace MediaProtocol;
  if (contentType != kMusicStart && contentType != kMusicStop && contentType != kMusicChunk) return 0;
  const ComPtr<ITonejackMgr> player = FindService<ITonejackMgr>(m_services);
  if (!player) return E_FAIL;
  if (contentType == kMusicChunk && !data.isEmpty()) {
    StartIfStopped(player.get());
    // Asked again because the start may have failed; the chunk is then dropped instead of piling
    // up in the buffer.
    if (!player->IsStopped()) {
      // With 46,080 bytes gathered, a chunk of 15,360 makes exactly 61,440 and flushes first. The
      // flush also keeps an oversized chunk behind the older bytes.
      if (m_buffer.size() + data.size() >= kBufferSize) Flush(player.get());
      if (data.size() > kBufferSize)  // never sent by a member; played as it comes
        (void)player->AddMp3Data(reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size()));
      else
        m_buffer.append(data);
      // seq counts from 0 and time is the number of chunks, so 3 + 1 == 4 marks the last of four.
      if (seq + 1 == time) Flush(player.get());
    }
  }
  if (contentType == kMusicStart) StartIfStopped(player.get());
  if (contentType == kMusicStop && !player->IsStopped()) (void)player->Stop();
  return 0;
}

void CMusicRelay::Flush(ITonejackMgr* player) {
  if (m_buffer.isEmpty()) return;
  (void)player->AddMp3Data(reinterpret_cast<const BYTE*>(m_buffer.constData()), DWORD(m_buffer.size()));
  m_buffer.clear();
}

}  // namespace audio

/*
 * Fits the shared media-room code to the audio server. Each function hands the audio field names
 * and one sub-command to its media counterpart and returns that answer as it is; only the data
 * request adds a check of its own, on the content type.
 */
#include "packets/audio_requests.h"

#include "media/media_commands.h"
#include "media/media_packets.h"

namespace audio {
namespace {

using namespace MediaProtocol;

bool IsSentContentType(BYTE type) {
  return type == kVoiceContent || type == kMusicStart || type == kMusicStop || type == kMusicChunk;
}

}  // namespace

HRESULT BuildLoginRequest(DWORD room, DWORD subRoom, const QString& ticket, const QByteArray& sessionKey,
                          DWORD keyOffsets, IBaseData** request) {
  return media::BuildRoomLogin(media::kAudioRoomFields, kLoginSubCommand, room, subRoom, ticket, sessionKey, keyOffsets,
                               request);
}

HRESULT BuildDataRequest(DWORD room, DWORD subRoom, BYTE contentType, DWORD seq, DWORD time, const QByteArray& data,
                         IBaseData** request) {
  // Cleared before the type check, so that a refused content type leaves the caller a null request
  // and not an old pointer.
  if (request) *request = nullptr;
  if (!IsSentContentType(contentType)) return E_INVALIDARG;
  return media::BuildRoomData(media::kAudioRoomFields, kSendSubCommand, room, subRoom, contentType, seq, time, data,
                              request);
}

std::optional<AudioPush> ReadAudioPush(WORD command, IBaseData* push) {
  return media::ReadRoomPush(media::kAudioRoomFields, kPushSubCommand, command, push);
}

}  // namespace audio

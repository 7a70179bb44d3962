// The command data of the audio client's requests, and the reading of a pushed chunk.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "media/media_requests.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace audio {

// The login to a room (media::BuildRoomLogin under the audio server's names).
[[nodiscard]] ZV_TEST_API HRESULT BuildLoginRequest(DWORD room, DWORD subRoom, const QString& ticket,
                                                    const QByteArray& sessionKey, DWORD keyOffsets,
                                                    IBaseData** request);

// One data chunk, sent plain and never repeated. Content types 1, 250, 251 and 255 only, at
// most 65,535 bytes: E_INVALIDARG otherwise.
[[nodiscard]] ZV_TEST_API HRESULT BuildDataRequest(DWORD room, DWORD subRoom, BYTE contentType, DWORD seq, DWORD time,
                                                   const QByteArray& data, IBaseData** request);

using media::BuildKeepAliveRequest;
using media::BuildLoginOptions;

// One chunk that the server pushed for another member.
using AudioPush = media::RoomPush;

// The chunk of a push of command 0x3300, sub-command 3, whose body reads whole; nothing for
// any other push, a missing or empty body, or a body shorter than its fields announce.
[[nodiscard]] ZV_TEST_API std::optional<AudioPush> ReadAudioPush(WORD command, IBaseData* push);

}  // namespace audio

// The command data of the audio client's requests, and the reading of a pushed chunk.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;

namespace audio {

// The login to a room, enciphered with the 16-byte session key; the key-offsets word goes to
// the server as the addressee so that it can rebuild the key. The ticket's length is sent as
// its UTF-8 byte count: E_INVALIDARG for a ticket above 255 bytes or a key that is not 16
// bytes, E_OUTOFMEMORY when no data object can be made.
[[nodiscard]] ZV_TEST_API HRESULT BuildLoginRequest(DWORD room, DWORD subRoom, const QString& ticket,
                                                    const QByteArray& sessionKey, DWORD keyOffsets,
                                                    IBaseData** request);

// The options a processor needs to stamp the own Uin and decipher the login reply.
[[nodiscard]] ZV_TEST_API HRESULT BuildLoginOptions(DWORD ownUin, const QByteArray& sessionKey, IBaseData** options);

// One data chunk, sent plain and never repeated. Content types 1, 250, 251 and 255 only, at
// most 65,535 bytes: E_INVALIDARG otherwise.
[[nodiscard]] ZV_TEST_API HRESULT BuildDataRequest(DWORD room, DWORD subRoom, BYTE contentType, DWORD seq, DWORD time,
                                                   const QByteArray& data, IBaseData** request);

// The keep-alive: command 5, plain, never repeated.
[[nodiscard]] ZV_TEST_API HRESULT BuildKeepAliveRequest(IBaseData** request);

// One chunk that the server pushed for another member.
struct AudioPush {
  DWORD fromUin = 0;
  WORD senderSeq = 0;
  DWORD room = 0;
  DWORD subRoom = 0;
  BYTE contentType = 0;
  DWORD seq = 0;
  DWORD time = 0;
  QByteArray data;
};

// The chunk of a push of command 0x3300, sub-command 3, whose body reads whole; nothing for
// any other push, a missing or empty body, or a body shorter than its fields announce.
[[nodiscard]] ZV_TEST_API std::optional<AudioPush> ReadAudioPush(WORD command, IBaseData* push);

}  // namespace audio

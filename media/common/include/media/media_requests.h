// The command data of a media client's requests, and the reading of a pushed piece.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "port/com.h"

struct IBaseData;

namespace media {

struct RoomFieldNames;

// The login to a room, enciphered with the 16-byte session key; the key-offsets word goes to
// the server as the addressee so that it can rebuild the key. The ticket's length is sent as
// its UTF-8 byte count: E_INVALIDARG for a ticket above 255 bytes or a key that is not 16
// bytes, E_OUTOFMEMORY when no data object can be made.
[[nodiscard]] HRESULT BuildRoomLogin(const RoomFieldNames& room, WORD subCommand, DWORD roomId, DWORD subRoomId,
                                     const QString& ticket, const QByteArray& sessionKey, DWORD keyOffsets,
                                     IBaseData** request);

// The options a processor needs to stamp the own Uin and decipher the login reply.
[[nodiscard]] HRESULT BuildLoginOptions(DWORD ownUin, const QByteArray& sessionKey, IBaseData** options);

// One piece of data, sent plain and never repeated; E_INVALIDARG above 65,535 bytes.
[[nodiscard]] HRESULT BuildRoomData(const RoomFieldNames& room, WORD subCommand, DWORD roomId, DWORD subRoomId,
                                    BYTE contentType, DWORD seq, DWORD time, const QByteArray& data,
                                    IBaseData** request);

// The keep-alive: command 5, plain, never repeated.
[[nodiscard]] HRESULT BuildKeepAliveRequest(IBaseData** request);

// One piece that the server pushed for another member.
struct RoomPush {
  DWORD fromUin = 0;
  WORD senderSeq = 0;
  DWORD room = 0;
  DWORD subRoom = 0;
  BYTE contentType = 0;
  DWORD seq = 0;
  DWORD time = 0;
  QByteArray data;
};

// The piece of a push of command 0x3300 and `subCommand` whose body reads whole; nothing for
// any other push, a missing or empty body, or a body shorter than its fields announce.
[[nodiscard]] std::optional<RoomPush> ReadRoomPush(const RoomFieldNames& room, WORD subCommand, WORD command,
                                                   IBaseData* push);

}  // namespace media

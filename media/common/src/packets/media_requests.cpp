/*
 * Builds the requests of the media connection as named fields and reads room pushes back into a
 * RoomPush. Each builder clears the caller's pointer, checks its input, fills a private object and
 * hands it over only when complete, so a failure leaves null behind. The field names that differ
 * between rooms come in through RoomFieldNames, and the packet classes use the same names to
 * encode and decode.
 */
#include "media/media_requests.h"

#include "media/media_commands.h"
#include "media/media_packets.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace media {
namespace {

using namespace MediaProtocol;

constexpr int kSessionKeyBytes = 16;

// Common start of the requests: an object holding just the command and subcommand. The caller owns
// the result.
HRESULT NewRequest(WORD command, WORD subCommand, IBaseData** request) {
  if (!request) return E_POINTER;
  *request = nullptr;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return E_OUTOFMEMORY;
  data->SetWord(u"wCsCmdNo:", command);
  data->SetWord(u"wSubCmdNo:", subCommand);
  *request = data.Detach();
  return S_OK;
}

void SetBytes(IBaseData* data, LPCWSTR name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  data->SetMem(name, buffer.GetBuffer());
}

}  // namespace

HRESULT BuildRoomLogin(const RoomFieldNames& room, WORD subCommand, DWORD roomId, DWORD subRoomId,
                       const QString& ticket, const QByteArray& sessionKey, DWORD keyOffsets, IBaseData** request) {
  if (!request) return E_POINTER;
  *request = nullptr;
  // The limit and the length field count UTF-8 bytes, not characters: a ticket of 10 Chinese
  // characters of 3 bytes each counts as 30.
  const QByteArray ticketBytes = ticket.toUtf8();
  if (ticketBytes.size() > kMaxTicketBytes || sessionKey.size() != kSessionKeyBytes) return E_INVALIDARG;
  ComPtr<IBaseData> data;
  const HRESULT made = NewRequest(kMediaCommand, subCommand, data.Put());
  if (FAILED(made)) return made;
  // The login brings its own key and sets this flag to FALSE; room data and keep-alives set it to
  // TRUE and carry no key.
  data->SetBool(u"bCsCmdNoCyrpt", FALSE);
  SetBytes(data.get(), u"bufCsCmdCryptKey", sessionKey);
  // In this request the field dwToUin carries the key offsets.
  data->SetDword(u"dwToUin", keyOffsets);
  data->SetDword(room.roomId, roomId);
  data->SetDword(room.subRoomId, subRoomId);
  // The length goes into one byte, so kMaxTicketBytes must not exceed 255.
  data->SetByte(room.ticketLen, BYTE(ticketBytes.size()));
  data->SetStr(room.ticket, BaseData::Wide(ticket));
  data->SetWord(room.appType, kRoomAppType);
  *request = data.Detach();
  return S_OK;
}

HRESULT BuildLoginOptions(DWORD ownUin, const QByteArray& sessionKey, IBaseData** options) {
  if (!options) return E_POINTER;
  *options = nullptr;
  // The key must have exactly 16 bytes; an empty one is refused as well.
  if (sessionKey.size() != kSessionKeyBytes) return E_INVALIDARG;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return E_OUTOFMEMORY;
  data->SetDword(u"dwUin", ownUin);
  SetBytes(data.get(), u"buf16SessionKey", sessionKey);
  *options = data.Detach();
  return S_OK;
}

HRESULT BuildRoomData(const RoomFieldNames& room, WORD subCommand, DWORD roomId, DWORD subRoomId, BYTE contentType,
                      DWORD seq, DWORD time, const QByteArray& data, IBaseData** request) {
  if (!request) return E_POINTER;
  *request = nullptr;
  // Checked before anything is built. The size is later cast to a WORD, so kMaxContentLength must
  // stay within 65535.
  if (DWORD(data.size()) > kMaxContentLength) return E_INVALIDARG;
  ComPtr<IBaseData> built;
  const HRESULT made = NewRequest(kMediaCommand, subCommand, built.Put());
  if (FAILED(made)) return made;
  built->SetBool(u"bCsCmdNoCyrpt", TRUE);
  built->SetByte(u"CS_cRetryLimit", 0);
  built->SetDword(room.roomId, roomId);
  built->SetDword(room.subRoomId, subRoomId);
  built->SetByte(u"Send_ContetType", contentType);
  built->SetDword(u"Send_Seq", seq);
  built->SetDword(u"Send_Time", time);
  // Length and bytes come from the same array, so the count in the packet matches the data that
  // follows it.
  built->SetWord(u"Send_Contentlen", WORD(data.size()));
  SetBytes(built.get(), u"Send_AutoData", data);
  *request = built.Detach();
  return S_OK;
}

HRESULT BuildKeepAliveRequest(IBaseData** request) {
  if (!request) return E_POINTER;
  *request = nullptr;
  ComPtr<IBaseData> built;
  const HRESULT made = NewRequest(kKeepAliveCommand, kKeepAliveSubCommand, built.Put());
  if (FAILED(made)) return made;
  built->SetBool(u"bCsCmdNoCyrpt", TRUE);
  built->SetByte(u"CS_cRetryLimit", 0);
  *request = built.Detach();
  return S_OK;
}

// Gives nullopt both for a push that is not meant for this room type and for one that cannot be
// decoded; the caller cannot tell them apart. The room ids are returned, not compared with an
// expected room.
std::optional<RoomPush> ReadRoomPush(const RoomFieldNames& room, WORD subCommand, WORD command, IBaseData* push) {
  WORD pushed = 0;
  // The order matters: push is tested for null before it is read, and the subcommand is compared
  // only after it was read.
  if (command != kMediaCommand || !push || FAILED(push->GetWord(u"wSubCmdNo:", &pushed)) || pushed != subCommand)
    return std::nullopt;
  CBuffer body;
  if (!BaseData::GetMem(push, u"bufBodyBuf", body) || body.IsEmpty()) return std::nullopt;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> fields;
  if (FAILED(CPacketFieldCoder::Create<CRoomRecvPacket>(coder.Put(), room)) ||
      FAILED(coder->Decode(body.GetBuffer(), fields.Put(), nullptr)) || !fields)
    return std::nullopt;
  RoomPush read;
  WORD length = 0;
  CBuffer data;
  (void)push->GetDword(u"dwFromUin", &read.fromUin);
  (void)push->GetWord(u"wCsSenderSeq", &read.senderSeq);
  // The body's fields are all required, while the sender's two fields above may be missing without
  // the push being dropped.
  if (FAILED(fields->GetDword(room.roomId, &read.room)) || FAILED(fields->GetDword(room.subRoomId, &read.subRoom)) ||
      FAILED(fields->GetByte(u"Recv_ContetType", &read.contentType)) ||
      FAILED(fields->GetDword(u"Recv_Seq", &read.seq)) || FAILED(fields->GetDword(u"Recv_Time", &read.time)) ||
      FAILED(fields->GetWord(u"Recv_Contentlen", &length)) || !BaseData::GetMem(fields.get(), u"Recv_AutoData", data))
    return std::nullopt;
  read.data = data.ToByteArray();
  return read;
}

}  // namespace media

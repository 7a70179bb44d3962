#include "packets/audio_requests.h"

#include "packets/audio_packets.h"
#include "packets/media_commands.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace audio {
namespace {

using namespace MediaProtocol;

constexpr int kSessionKeyBytes = 16;

HRESULT NewRequest(WORD command, WORD subCommand, IBaseData** request) {
  if (!request) return E_POINTER;
  *request = nullptr;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return E_OUTOFMEMORY;
  data->SetWord(u"wCsCmdNo:", command);
  data->SetWord(u"wSubCmdNo:", subCommand);
  *request = data.detach();
  return S_OK;
}

void SetBytes(IBaseData* data, LPCWSTR name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  data->SetMem(name, buffer.GetBuffer());
}

bool IsSentContentType(BYTE type) {
  return type == kVoiceContent || type == kMusicStart || type == kMusicStop || type == kMusicChunk;
}

}  // namespace

HRESULT BuildLoginRequest(DWORD room, DWORD subRoom, const QString& ticket, const QByteArray& sessionKey,
                          DWORD keyOffsets, IBaseData** request) {
  if (request) *request = nullptr;
  const QByteArray ticketBytes = ticket.toUtf8();
  if (ticketBytes.size() > kMaxTicketBytes || sessionKey.size() != kSessionKeyBytes) return E_INVALIDARG;
  ComPtr<IBaseData> data;
  const HRESULT made = NewRequest(kMediaCommand, kLoginSubCommand, data.put());
  if (FAILED(made)) return made;
  data->SetBool(u"bCsCmdNoCyrpt", FALSE);
  SetBytes(data.get(), u"bufCsCmdCryptKey", sessionKey);
  data->SetDword(u"dwToUin", keyOffsets);
  data->SetDword(u"Audio_RoomId", room);
  data->SetDword(u"Audio_SubRoomId", subRoom);
  data->SetByte(u"Audio_TicketLen", BYTE(ticketBytes.size()));
  data->SetStr(u"Audio_Ticket", BaseData::Wide(ticket));
  data->SetWord(u"Audio_AppType", kAudioAppType);
  *request = data.detach();
  return S_OK;
}

HRESULT BuildLoginOptions(DWORD ownUin, const QByteArray& sessionKey, IBaseData** options) {
  if (!options) return E_POINTER;
  *options = nullptr;
  if (sessionKey.size() != kSessionKeyBytes) return E_INVALIDARG;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return E_OUTOFMEMORY;
  data->SetDword(u"dwUin", ownUin);
  SetBytes(data.get(), u"buf16SessionKey", sessionKey);
  *options = data.detach();
  return S_OK;
}

HRESULT BuildDataRequest(DWORD room, DWORD subRoom, BYTE contentType, DWORD seq, DWORD time, const QByteArray& data,
                         IBaseData** request) {
  if (request) *request = nullptr;
  if (!IsSentContentType(contentType) || DWORD(data.size()) > kMaxContentLength) return E_INVALIDARG;
  ComPtr<IBaseData> built;
  const HRESULT made = NewRequest(kMediaCommand, kSendSubCommand, built.put());
  if (FAILED(made)) return made;
  built->SetBool(u"bCsCmdNoCyrpt", TRUE);
  built->SetByte(u"CS_cRetryLimit", 0);
  built->SetDword(u"Audio_RoomId", room);
  built->SetDword(u"Audio_SubRoomId", subRoom);
  built->SetByte(u"Send_ContetType", contentType);
  built->SetDword(u"Send_Seq", seq);
  built->SetDword(u"Send_Time", time);
  built->SetWord(u"Send_Contentlen", WORD(data.size()));
  SetBytes(built.get(), u"Send_AutoData", data);
  *request = built.detach();
  return S_OK;
}

HRESULT BuildKeepAliveRequest(IBaseData** request) {
  ComPtr<IBaseData> built;
  const HRESULT made = NewRequest(kKeepAliveCommand, kKeepAliveSubCommand, built.put());
  if (FAILED(made)) return made;
  built->SetBool(u"bCsCmdNoCyrpt", TRUE);
  built->SetByte(u"CS_cRetryLimit", 0);
  *request = built.detach();
  return S_OK;
}

std::optional<AudioPush> ReadAudioPush(WORD command, IBaseData* push) {
  WORD subCommand = 0;
  if (command != kMediaCommand || !push || FAILED(push->GetWord(u"wSubCmdNo:", &subCommand)) ||
      subCommand != kPushSubCommand)
    return std::nullopt;
  CBuffer body;
  if (!BaseData::GetMem(push, u"bufBodyBuf", body) || body.IsEmpty()) return std::nullopt;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> fields;
  if (FAILED(CPacketFieldCoder::Create<CAudioRecvPacket>(coder.put())) ||
      FAILED(coder->Decode(body.GetBuffer(), fields.put(), nullptr)) || !fields)
    return std::nullopt;
  AudioPush read;
  WORD length = 0;
  CBuffer data;
  (void)push->GetDword(u"dwFromUin", &read.fromUin);
  (void)push->GetWord(u"wCsSenderSeq", &read.senderSeq);
  if (FAILED(fields->GetDword(u"Audio_RoomId", &read.room)) ||
      FAILED(fields->GetDword(u"Audio_SubRoomId", &read.subRoom)) ||
      FAILED(fields->GetByte(u"Recv_ContetType", &read.contentType)) ||
      FAILED(fields->GetDword(u"Recv_Seq", &read.seq)) || FAILED(fields->GetDword(u"Recv_Time", &read.time)) ||
      FAILED(fields->GetWord(u"Recv_Contentlen", &length)) || !BaseData::GetMem(fields.get(), u"Recv_AutoData", data))
    return std::nullopt;
  read.data = data.ToByteArray();
  return read;
}

}  // namespace audio

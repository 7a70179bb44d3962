/*
 * Builds the requests to the group file servers and reads their replies. Init must come first, as
 * it creates the protocol object and the sequence manager that the other methods need. Each Make
 * method fills a field set, and Build adds the group fields, encodes the body and wraps it in a
 * numbered packet. A reply takes two steps: DecodeRelayServerPacket reads the header, and then the
 * decoder matching its sub-command reads the body still held by the protocol object. No other
 * packet may be decoded in between.
 */
#include "group_pic_codec.h"

#include <utility>

#include "interfaces/service_ticket.h"
#include "kernel/contacts/contact_util.h"
#include "network/cs_protocol.h"
#include "network/seq_manager.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace grouppic {

namespace {

constexpr BYTE kSessionTicketType = 1;

// The body of one sub-command: the request the client sends and the reply it reads.
class GroupPicCoder final : public CPacketFieldCoder {
 public:
  explicit GroupPicCoder(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  // The order of the calls is the order of the fields in the body, so moving a line changes the
  // packet. A sub-command without a case gets an empty body.
  void DescribeRequest() override {
    switch (m_subCommand) {
      case kSubPostFile:
        EncodeField(u"cGroupType", BVT_BYTE);
        EncodeField(u"dwGroupId", BVT_DWORD);
        EncodeMemZ(u"buf16SessionKey", 0);
        EncodeField(u"cAppType", BVT_BYTE);
        EncodeField(u"dwFileId", BVT_DWORD);
        EncodeField(u"dwFileSize", BVT_DWORD);
        EncodeMemCounted(u"bufFileHashWLen", 2);
        EncodeMemCounted(u"bufReservedWLen", 2);
        break;
      case kSubFileData:
        EncodeField(u"dwFileId", BVT_DWORD);
        EncodeMemCounted(u"bufFileDataPacket", 2);
        break;
      // The session key comes first here, while the post request places it after the group fields,
      // so the two layouts cannot share code.
      case kSubGetFile:
        EncodeMemZ(u"buf16SessionKey", 0);
        EncodeField(u"cGroupType", BVT_BYTE);
        EncodeField(u"dwGroupId", BVT_DWORD);
        EncodeField(u"dwFileId", BVT_DWORD);
        break;
      case kSubFileDataGet:
        EncodeField(u"dwFileId", BVT_DWORD);
        EncodeField(u"dwFilePos", BVT_DWORD);
        break;
      default:
        break;
    }
  }
  void DescribeReply(IBaseData*) override {
    // The result code and message open each reply. When the head reader returns false, the
    // remaining fields are not read.
    if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
    // File data has no case because its reply is read for the head alone, which is all that
    // DecodeReSendData uses.
    switch (m_subCommand) {
      case kSubPostFile:
        DecodeField(u"dwFileId", BVT_DWORD);
        DecodeField(u"dwFilePos", BVT_DWORD);
        DecodeField(u"wCurrentLimit", BVT_WORD);
        break;
      case kSubGetFile:
        DecodeField(u"dwFileId", BVT_DWORD);
        DecodeField(u"dwFileSize", BVT_DWORD);
        DecodeMemCounted(u"bufFileHashWLen", 2);
        DecodeField(u"wCurrentLimit", BVT_WORD);
        break;
      case kSubFileDataGet:
        DecodeField(u"dwFileId", BVT_DWORD);
        DecodeMemCounted(u"bufFileDataPacket", 2);
        break;
      default:
        break;
    }
  }

 private:
  WORD m_subCommand;
};

bool ReadMessage(IBaseData* reply, QString& message) {
  // Clearing first keeps text from an earlier reply from staying in the caller's string when this
  // one has no message.
  message.clear();
  return BaseData::GetStr(reply, u"strRetMsg", message);
}

}  // namespace

GroupPicCodec::GroupPicCodec(ServiceSource services) : m_services(std::move(services)) {}
// The destructor is defined here because the header only forward-declares the two classes held by
// unique_ptr, and deleting them needs their full definitions.
GroupPicCodec::~GroupPicCodec() = default;

bool GroupPicCodec::Init(WORD appType, BYTE groupType, DWORD group) {
  m_appType = appType;
  m_groupType = groupType;
  m_group = group;
  m_selfUin = ContactUtil::GetSelfUin(m_services);
  // Both objects are created only once. A repeated Init changes the group and the own Uin but
  // keeps the sequence manager, so its numbering is not started afresh.
  if (!m_sequences) m_sequences = std::make_unique<CCcSeqManager>();
  if (!m_protocol) m_protocol = std::make_unique<CIMCSProtocol>();
  ComPtr<IBaseData> option;
  if (!BaseData::CreateData(option.Put())) return false;
  (void)option->SetDword(u"dwUin", m_selfUin);
  m_protocol->SetOption(option.get());
  return true;
}

bool GroupPicCodec::SessionKey(CBuffer& key) const {
  // A key that was set directly takes precedence, and the ticket service is then not asked.
  if (!m_fixedKey.IsEmpty()) {
    key = m_fixedKey;
    return true;
  }
  // The ticket is fetched for each request and not kept, so a renewed ticket is used from the next
  // request on. A missing service, a missing ticket or empty ticket data makes the request fail.
  const auto tickets = FindService<IServiceTicketMgr>(m_services);
  ComPtr<IBaseData> ticket;
  if (!tickets || FAILED(tickets->GetTicket(kSessionTicketType, ticket.Put())) || !ticket) return false;
  return BaseData::GetMem(ticket.get(), u"bufTicketData", key) && !key.IsEmpty();
}

bool GroupPicCodec::Build(WORD subCommand, IBaseData* fields, CBuffer& packet) {
  // Without an earlier Init there is no protocol object, so every Make method returns false.
  if (!m_protocol || !m_sequences || !fields) return false;
  (void)fields->SetByte(u"cGroupType", m_groupType);
  (void)fields->SetDword(u"dwGroupId", m_group);
  (void)fields->SetByte(u"cAppType", BYTE(m_appType & 0xFF));
  ComPtr<IProtocolParseBase> coder;
  if (FAILED(CPacketFieldCoder::Create<GroupPicCoder>(coder.Put(), subCommand)) || !coder) return false;
  // The body must be encoded before the packet that wraps it. The group fields set above are given
  // for each sub-command, but only those named in DescribeRequest are written. The application
  // type is cut to its low byte: 0x0102 is sent as 0x02.
  if (!m_protocol->EncodeBody(0, fields, coder.get())) return false;
  // The number is drawn only after the body was encoded, so a body that cannot be encoded does not
  // use one up. The group serves both as the sequence key and as the packet's target.
  const WORD seq = m_sequences->GetNextSendSeq(m_group, subCommand);
  if (!m_protocol->EncodePacket(0, kFileServerCommand, subCommand, seq, m_group)) return false;
  return m_protocol->GetPacketBuffer(packet) != 0;
}

bool GroupPicCodec::MakePostFileRequest(DWORD fileSize, const CBuffer& digest, const CBuffer& reserved,
                                        CBuffer& packet) {
  CBuffer key;
  ComPtr<IBaseData> fields;
  if (!SessionKey(key) || !BaseData::CreateData(fields.Put())) return false;
  // The parameters are const, so GetBuffer is called on local copies. The file id is sent as 0
  // because the server assigns it, and DecodeRePostFile returns it.
  CBuffer digestCopy = digest;
  CBuffer reservedCopy = reserved;
  (void)fields->SetMem(u"buf16SessionKey", key.GetBuffer());
  (void)fields->SetDword(u"dwFileId", 0);
  (void)fields->SetDword(u"dwFileSize", fileSize);
  (void)fields->SetMem(u"bufFileHashWLen", digestCopy.GetBuffer());
  (void)fields->SetMem(u"bufReservedWLen", reservedCopy.GetBuffer());
  return Build(kSubPostFile, fields.get(), packet);
}

bool GroupPicCodec::MakeFileDataPacket(DWORD fileId, const BYTE* data, DWORD size, CBuffer& packet) {
  ComPtr<IBaseData> fields;
  if (!BaseData::CreateData(fields.Put())) return false;
  // The size is not compared with kMaxDataPacket here, so keeping each piece within that limit is
  // up to the caller. No session key is needed, as the id from the post reply names the transfer.
  CBuffer bytes(data, size);
  (void)fields->SetDword(u"dwFileId", fileId);
  (void)fields->SetMem(u"bufFileDataPacket", bytes.GetBuffer());
  return Build(kSubFileData, fields.get(), packet);
}

// Like the post request, this fails when there is no session key. The group fields it needs are
// added by Build.
bool GroupPicCodec::MakeGetFileRequest(DWORD fileId, CBuffer& packet) {
  CBuffer key;
  ComPtr<IBaseData> fields;
  if (!SessionKey(key) || !BaseData::CreateData(fields.Put())) return false;
  (void)fields->SetMem(u"buf16SessionKey", key.GetBuffer());
  (void)fields->SetDword(u"dwFileId", fileId);
  return Build(kSubGetFile, fields.get(), packet);
}

// This needs no session key, so it works without a ticket. The same sub-command brings the picture
// data, which DecodeReGetFilePacket reads.
bool GroupPicCodec::MakeHashEchoRequest(DWORD fileId, DWORD position, CBuffer& packet) {
  ComPtr<IBaseData> fields;
  if (!BaseData::CreateData(fields.Put())) return false;
  (void)fields->SetDword(u"dwFileId", fileId);
  (void)fields->SetDword(u"dwFilePos", position);
  return Build(kSubFileDataGet, fields.get(), packet);
}

bool GroupPicCodec::DecodeRelayServerPacket(const BYTE* bytes, DWORD length, RelayHeader& header) {
  if (!bytes || length == 0 || !m_protocol) return false;
  WORD cmd = 0;
  WORD subCmd = 0;
  WORD seq = 0;
  DWORD from = 0;
  DWORD to = 0;
  if (!m_protocol->DecodePacket(bytes, length, cmd, subCmd, seq, from, to)) return false;
  // The caller needs the sub-command to choose the decoder for the body. On failure the header is
  // left unchanged.
  header.subCommand = subCmd;
  header.sequence = seq;
  return true;
}

bool GroupPicCodec::DecodeReply(WORD subCommand, IBaseData** reply) {
  ComPtr<IProtocolParseBase> coder;
  if (!m_protocol || FAILED(CPacketFieldCoder::Create<GroupPicCoder>(coder.Put(), subCommand)) || !coder) return false;
  if (!m_protocol->DecodeBody(0, coder.get(), nullptr, nullptr, reply) || !*reply) return false;
  // A reply counts as decoded only if its result code is there as a DWORD, because all four
  // decoders read it first. On false the caller's ComPtr still releases whatever was returned.
  return (*reply)->IsType(u"dwRetCode", BVT_DWORD) == S_OK;
}

bool GroupPicCodec::DecodeRePostFile(DWORD& code, DWORD& fileId, DWORD& position, QString& message) {
  ComPtr<IBaseData> reply;
  if (!DecodeReply(kSubPostFile, reply.Put()) || FAILED(reply->GetDword(u"dwRetCode", &code))) return false;
  // A refusal by the server is still a decoded reply, so the method returns true with the code and
  // the message, leaving the file id and position untouched. Callers must check the code before
  // they use either; false means the reply could not be read.
  if (code != 0) return ReadMessage(reply.get(), message), true;
  return SUCCEEDED(reply->GetDword(u"dwFileId", &fileId)) && SUCCEEDED(reply->GetDword(u"dwFilePos", &position));
}

bool GroupPicCodec::DecodeReSendData(DWORD& code, QString& message) {
  ComPtr<IBaseData> reply;
  if (!DecodeReply(kSubFileData, reply.Put()) || FAILED(reply->GetDword(u"dwRetCode", &code))) return false;
  // kServerHasWholeFile is not zero but is no refusal either, so no message is read for it. The
  // code is passed on unchanged, and the caller has to tell the three outcomes apart.
  if (code != 0 && code != kServerHasWholeFile) ReadMessage(reply.get(), message);
  return true;
}

bool GroupPicCodec::DecodeReGetFile(DWORD& code, QString& message, DWORD& fileId, DWORD& fileSize, CBuffer& digest) {
  ComPtr<IBaseData> reply;
  if (!DecodeReply(kSubGetFile, reply.Put()) || FAILED(reply->GetDword(u"dwRetCode", &code))) return false;
  if (code != 0) return ReadMessage(reply.get(), message), true;
  // With code 0 the id, size and digest must all be present. If one is missing the result is false
  // although the code already reads 0, so the return value has to be checked before the code.
  return SUCCEEDED(reply->GetDword(u"dwFileId", &fileId)) && SUCCEEDED(reply->GetDword(u"dwFileSize", &fileSize)) &&
         BaseData::GetMem(reply.get(), u"bufFileHashWLen", digest);
}

bool GroupPicCodec::DecodeReGetFilePacket(DWORD& code, QString& message, DWORD& fileId, CBuffer& data) {
  ComPtr<IBaseData> reply;
  if (!DecodeReply(kSubFileDataGet, reply.Put()) || FAILED(reply->GetDword(u"dwRetCode", &code))) return false;
  // As in the other decoders, a refusal returns true and leaves the file id and data as they were.
  if (code != 0) return ReadMessage(reply.get(), message), true;
  return SUCCEEDED(reply->GetDword(u"dwFileId", &fileId)) && BaseData::GetMem(reply.get(), u"bufFileDataPacket", data);
}

}  // namespace grouppic

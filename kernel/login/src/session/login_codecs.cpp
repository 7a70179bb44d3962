/*
 * Describes the bodies of the login commands field by field, and makes the body key and the ticket
 * signature. The order of the calls is the order of the fields on the wire, so moving one shifts
 * everything after it. Byte order and text mode stay in force until they are set again; the login
 * replies get their starting modes from DecodeReturn, which also decides whether more fields
 * follow.
 */
#include "login_codecs.h"

#include <array>

#include <QCryptographicHash>

#include "interfaces/service_ticket.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/misc_util.h"
#include "storage/config.h"

bool CLoginReplyCoder::DecodeReturn() {
  SetByteOrder(TRUE, TRUE);
  SetUtf8(TRUE);
  return DecodeReplyHead(u"dwRetCode", u"strRetMsg");
}

void CCSSelectServerCodec::DescribeReply(IBaseData*) {
  if (!DecodeReturn()) return;
  DecodeField(u"upgrade_flag", BVT_BYTE);
  // From here on text is not read as UTF-8; the return message before it was.
  SetUtf8(FALSE);
  DecodeStrZ(u"upgrade_url", 0);
  DecodeBeginArray(u"SERVER_NUM", 1, TRUE);
  DecodeArrayMember(u"SERVER_TYPE", BVT_BYTE);
  // Wire bytes 01 02 03 04 keep that order in memory, which a little-endian machine reads as
  // 0x04030201. The order is switched back before the port.
  SetByteOrder(FALSE, TRUE);  // the address's bytes as they lie in memory, first octet first
  DecodeArrayMember(u"SERVER_IP", BVT_DWORD);
  SetByteOrder(TRUE, TRUE);
  DecodeArrayMember(u"SERVER_PORT", BVT_WORD);
  DecodeArrayMember(u"SERVER_NETTYPE", BVT_BYTE);
  DecodeEndArray();
}

void CCSPreLoginCodec::DescribeRequest() {
  EncodeField(u"client_ver", BVT_DWORD);
  EncodeMemRaw(u"client_exe_hash");
}

void CCSPreLoginCodec::DescribeReply(IBaseData*) {
  if (!DecodeReturn()) return;
  DecodeField(u"upgrade_flag", BVT_BYTE);
  DecodeStrZ(u"upgrade_url", 0);
  // Comes after upgrade_url, which this reply still reads as UTF-8, unlike the select-server
  // reply.
  SetUtf8(FALSE);
  DecodeStrZ(u"dynamic_code", 0);
}

void CCSLoginCodec::DescribeRequest() {
  SetUtf8(FALSE);
  EncodeStrZ(u"account", 0);
  EncodeStrZ(u"ticket", 0);
  EncodeField(u"status", BVT_BYTE);
  // Only the address is written in memory order; the port after it needs the normal order again.
  SetByteOrder(FALSE, TRUE);
  EncodeField(u"client_ip", BVT_DWORD);
  SetByteOrder(TRUE, TRUE);
  EncodeField(u"client_udp_port", BVT_WORD);
}

void CCSLoginCodec::DescribeReply(IBaseData*) {
  if (!DecodeReturn()) return;
  DecodeField(u"UIN", BVT_DWORD);
  DecodeField(u"server_time", BVT_DWORD);
  DecodeField(u"flag", BVT_DWORD);
  DecodeMemFixed(u"enc_sig", 16);
  // Read as it lies on the wire, first octet first, like every other address of the server:
  // the dotted text then matches the address the server saw.
  SetByteOrder(FALSE, TRUE);
  DecodeField(u"client_ip", BVT_DWORD);
  SetByteOrder(TRUE, TRUE);
  DecodeField(u"client_port", BVT_WORD);
}

void CCSKickOffPushCodec::DescribeReply(IBaseData*) {
  SetUtf8(TRUE);
  DecodeStrZ(u"PromptInfo", 0);
}

namespace LoginKeys {

// An empty setting counts as not set.
QByteArray KeyText() {
  const QString configured = DOR::LoadStringW(QStringLiteral("LOGIN_KEY_TEXT"));
  return configured.isEmpty() ? MiscUtil::DefaultKeyText() : configured.toUtf8();
}

// The table is worked out from the key text on every call, so a changed setting takes effect with
// the next key. Both sides need the same text, or the offsets word leads the server to another
// key.
DWORD DrawBodyKey(CBuffer& key) {
  std::array<BYTE, MiscUtil::kKeyTableSize> table{};
  MiscUtil::InitKeyTable(table.data(), KeyText());
  std::array<BYTE, MiscUtil::kSessionKeySize> bytes{};
  const DWORD offsets = MiscUtil::PickSessionKey(table.data(), bytes.data());
  key.SetData(bytes.data(), DWORD(bytes.size()));
  return offsets;
}

}  // namespace LoginKeys

QString MakeTicketSign(const QString& text) {
  if (text.isEmpty()) return {};
  ComPtr<IServiceTicketMgr> tickets;
  if (!CsCmd::GetService(tickets.Put()) || !tickets) return {};
  ComPtr<IBaseData> ticket;
  if (FAILED(tickets->GetTicket(1, ticket.Put())) || !ticket) return {};
  CBuffer bytes;
  if (!BaseData::GetMem(ticket.get(), u"bufTicketData", bytes) || bytes.IsEmpty()) return {};
  // Feeding the two parts one after the other hashes them as one run of bytes. The ticket has to
  // come first: the other order gives a different signature.
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(bytes.ToByteArray());
  hash.addData(text.toUtf8());
  return QString::fromLatin1(hash.result().toHex());
}

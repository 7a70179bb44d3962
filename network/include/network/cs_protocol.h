// The client-server packet codec: builds packets from request data objects and takes
// received packets apart. It keeps the session state of one connection (session key, own
// Uin, version bytes, source type) and does no input, output or numbering of its own.
//
// A request: EncodeBody, EncodePacket, GetPacketBuffer. A received packet: DecodePacket,
// DecodeBody. Results of type int are 1 for success and 0 for failure.
#pragma once

#include "network/cs_packet_header.h"
#include "port/visibility.h"
#include "shared/buffer.h"

struct IBaseData;
struct IBaseArray;
struct IProtocolParseBase;

class ZV_API CIMCSProtocol {
 public:
  CIMCSProtocol();
  // Deep copies: each codec owns its bytes.
  CIMCSProtocol(const CIMCSProtocol& other);
  CIMCSProtocol& operator=(const CIMCSProtocol& other);
  virtual ~CIMCSProtocol();

  // Takes "buf16SessionKey" (mem), "dwUin" (dword), "cMainVer", "cSubVer" and "cSourceType"
  // (bytes) when present with the right type; absent keys leave their values unchanged.
  virtual void SetOption(IBaseData* option);
  // Moves the last packet into `buffer` and clears the pending body; 0 when there is none.
  [[nodiscard]] virtual int GetPacketBuffer(CBuffer& buffer);
  // Codes the request with the coder and, when bCrypt is non-zero, enciphers it with the
  // request's "bufCsCmdCryptKey" or else the session key (no key: the body stays plain).
  // 0 only when the coder fails.
  [[nodiscard]] virtual int EncodeBody(int bCrypt, IBaseData* data, IProtocolParseBase* parse);
  // Wraps the pending body into a packet.
  [[nodiscard]] virtual int EncodePacket(int bCrypt, WORD wCmd, WORD wSubCmd, WORD wSeq, DWORD dwToUin);
  // Checks the markers, reads the header and keeps the body. 0 on a wrong marker or a
  // packet shorter than 30 bytes (the outputs are written from 23 bytes on).
  [[nodiscard]] virtual int DecodePacket(const BYTE* packet, DWORD length, WORD& cmd, WORD& subCmd, WORD& seq,
                                         DWORD& fromUin, DWORD& toUin);
  // Deciphers (with element 0 of `keys` when it is a mem value, else the session key) and
  // decodes the kept body. Without a coder the result holds the body as "bufBodyBuf".
  [[nodiscard]] virtual int DecodeBody(int bDecrypt, IProtocolParseBase* parse, IBaseArray* keys, IBaseData* context,
                                       IBaseData** result);

  DWORD GetUin() const { return m_uin; }
  BYTE GetSourceType() const { return m_sourceType; }

 protected:
  // XXTEA with a 16-byte key (a shorter key is padded with zeros); a null key copies.
  ZV_LOCAL void EncryptBody(const CBuffer& source, const BYTE* key, CBuffer& destination);
  ZV_LOCAL int DecryptBody(const CBuffer& source, const BYTE* key, CBuffer& destination);

 private:
  ZV_LOCAL void ClearReceivedBody();

  CBuffer m_pendingBody;
  CBuffer m_packet;
  CBuffer m_receivedBody;
  CBuffer m_sessionKey;
  DWORD m_uin = 0;
  BYTE m_sourceType = 1;
  BYTE m_mainVer = 1;
  BYTE m_subVer = 0;
  // EncodePacket framed the pending body where it lay: its bytes are the packet's body.
  bool m_bodyInPacket = false;
};

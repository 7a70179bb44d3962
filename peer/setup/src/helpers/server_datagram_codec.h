// The server datagrams of the UDP connectors, exchanged with the sync server and with peers:
//
//   outer header, 12 bytes in clear: 0, cMainVer (never 0), cSubVer, mask byte r, the
//   sender's and the destination's Uin (big-endian, each byte inverted and xor r);
//   then, TEA-enciphered under the datagram key: the 16-byte digest (MD5 of the destination
//   Uin, big-endian, and the 16-byte session key, zeros without one), wCmdNo, wSeq,
//   dwDateTime (server time, seconds), wFace 0, dwLastChangeTime 0 (all big-endian) and the
//   body.
//
// The datagram key is the MD5 digest of the setting "LONGCONN_DATAGRAM_KEY" (a built-in text
// when the setting is empty); the sync server holds the same. Options first, then any number
// of encodings and decodings.
#pragma once

#include "port/com.h"
#include "port/visibility.h"
#include "shared/buffer.h"

struct IBaseData;
struct IBuffer;
struct IProtocolParseBase;

namespace peerway {

class IDatagramCodec {
 public:
  virtual ~IDatagramCodec() = default;
  // The body coder codes `body`; false when it fails.
  [[nodiscard]] virtual bool Encode(WORD cmdNo, WORD seq, DWORD toUin, IBaseData* body, IProtocolParseBase* coder,
                                    IBuffer** datagram) = 0;
  // Reads and keeps a datagram addressed to the own Uin; false for anything else.
  [[nodiscard]] virtual bool Decode(const BYTE* data, DWORD length, DWORD& fromUin, WORD& cmdNo, WORD& seq) = 0;
  // The kept body through `coder` (without one: "bufBodyBuf" holds the raw body), plus the
  // header fields "wCmdNo", "wSeq", "dwFromUin", "wFace", "dwLastChangeTime", "dwDateTime",
  // "buf16SessionKey" (the digest), "cMainVer" and "cSubVer".
  [[nodiscard]] virtual bool DecodeBody(IProtocolParseBase* coder, IBaseData** body) = 0;
  // The options last set (an empty object at first).
  virtual HRESULT GetOption(IBaseData** options) = 0;
  // Takes "buf16SessionKey" (mem), "dwUin" (dword), "cMainVer" and "cSubVer" (bytes), each
  // when present.
  virtual HRESULT SetOption(IBaseData* options) = 0;
};

class ZV_TEST_API CServerDatagramCodec final : public IDatagramCodec {
 public:
  CServerDatagramCodec();
  ~CServerDatagramCodec() override;
  CServerDatagramCodec(const CServerDatagramCodec&) = delete;
  CServerDatagramCodec& operator=(const CServerDatagramCodec&) = delete;

  [[nodiscard]] bool Encode(WORD cmdNo, WORD seq, DWORD toUin, IBaseData* body, IProtocolParseBase* coder,
                            IBuffer** datagram) override;
  [[nodiscard]] bool Decode(const BYTE* data, DWORD length, DWORD& fromUin, WORD& cmdNo, WORD& seq) override;
  [[nodiscard]] bool DecodeBody(IProtocolParseBase* coder, IBaseData** body) override;
  HRESULT GetOption(IBaseData** options) override;
  HRESULT SetOption(IBaseData* options) override;

 private:
  struct Received {
    BYTE digest[16] = {};
    WORD cmdNo = 0;
    WORD seq = 0;
    DWORD dateTime = 0;
    WORD face = 0;
    DWORD lastChangeTime = 0;
    DWORD fromUin = 0;
    BYTE mainVer = 0;
    BYTE subVer = 0;
    BYTE firstByte = 0;
    CBuffer body;
  };

  // MD5 of the Uin (big-endian) and the session key.
  void Digest(DWORD uin, BYTE* out) const;

  BYTE m_key[16] = {};
  ComPtr<IBaseData> m_options;
  CBuffer m_sessionKey;
  DWORD m_uin = 0;
  BYTE m_mainVer = 0;
  BYTE m_subVer = 0;
  Received m_received;
};

}  // namespace peerway

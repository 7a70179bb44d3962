// The packets of the group file servers: command 25 with sub-commands 1 (post file), 2 (file
// data), 3 (server closes), 4 (get file) and 5 (hash echo / download data), plain bodies in
// the server packet form. One codec per transfer job.
#pragma once

#include <memory>

#include <QString>

#include "port/visibility.h"
#include "shared/buffer.h"
#include "shared/service_source.h"

class CIMCSProtocol;
class CCcSeqManager;
struct IBaseData;

namespace grouppic {

inline constexpr WORD kFileServerCommand = 25;
inline constexpr WORD kSubPostFile = 1;
inline constexpr WORD kSubFileData = 2;
inline constexpr WORD kSubServerClose = 3;
inline constexpr WORD kSubGetFile = 4;
inline constexpr WORD kSubFileDataGet = 5;
inline constexpr DWORD kMaxDataPacket = 1024;
inline constexpr DWORD kServerHasWholeFile = 0xD0010;

struct RelayHeader {
  WORD subCommand = 0;
  WORD sequence = 0;
};

class ZV_TEST_API GroupPicCodec {
 public:
  // The own Uin and the session ticket are looked up through `services`.
  explicit GroupPicCodec(ServiceSource services);
  ~GroupPicCodec();
  GroupPicCodec(const GroupPicCodec&) = delete;
  GroupPicCodec& operator=(const GroupPicCodec&) = delete;

  // Results: true on success.
  bool Init(WORD appType, BYTE groupType, DWORD group);
  // Fails without a session ticket of type 1.
  bool MakePostFileRequest(DWORD fileSize, const CBuffer& digest, const CBuffer& reserved, CBuffer& packet);
  bool MakeFileDataPacket(DWORD fileId, const BYTE* data, DWORD size, CBuffer& packet);
  bool MakeGetFileRequest(DWORD fileId, CBuffer& packet);
  bool MakeHashEchoRequest(DWORD fileId, DWORD position, CBuffer& packet);

  // Reads one received packet's header; its body waits for the decoder that follows.
  bool DecodeRelayServerPacket(const BYTE* bytes, DWORD length, RelayHeader& header);
  bool DecodeRePostFile(DWORD& code, DWORD& fileId, DWORD& position, QString& message);
  bool DecodeReSendData(DWORD& code, QString& message);
  bool DecodeReGetFile(DWORD& code, QString& message, DWORD& fileId, DWORD& fileSize, CBuffer& digest);
  bool DecodeReGetFilePacket(DWORD& code, QString& message, DWORD& fileId, CBuffer& data);

  // The session key requests carry; tests and tools may set one instead of the ticket
  // service's (never logged).
  void SetSessionKeyForTesting(const CBuffer& key) { m_fixedKey = key; }

 private:
  bool Build(WORD subCommand, IBaseData* fields, CBuffer& packet);
  bool DecodeReply(WORD subCommand, IBaseData** reply);
  bool SessionKey(CBuffer& key) const;

  ServiceSource m_services;
  WORD m_appType = 0;
  BYTE m_groupType = 0;
  DWORD m_group = 0;
  DWORD m_selfUin = 0;
  std::unique_ptr<CCcSeqManager> m_sequences;
  std::unique_ptr<CIMCSProtocol> m_protocol;
  CBuffer m_fixedKey;
};

}  // namespace grouppic

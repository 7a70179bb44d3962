// What group and discussion sessions share: the send record of an outgoing message with its
// picture descriptors, handing it to the picture send queue or encoding its body, the piece
// header, the history rows of sent (with their delivery state) and received messages, and
// the outcome of a send reply.
#pragma once

#include <QString>

#include "core/session_support.h"
#include "interfaces/group_pictures.h"
#include "port/visibility.h"
#include "shared/buffer.h"
#include "shared/service_source.h"

namespace groupsession {

// Picture types of the descriptors.
namespace PictureType {
inline constexpr BYTE kOther = 0;
inline constexpr BYTE kCustomFace = 65;
inline constexpr BYTE kJpeg = 67;
inline constexpr BYTE kGif = 68;
}  // namespace PictureType

// The send record of a message (SendRecordKey) with one descriptor per picture. E_INVALIDARG
// without a pack; E_FAIL when an element or a picture cannot be read or prepared.
[[nodiscard]] ZV_TEST_API HRESULT MakeSendRecord(IIMMsgPack* pack, ISendResultSink* sink, ComPtr<IBaseData>& record,
                                                 ComPtr<IBaseArray>& descriptors);

// Offers a record with pictures to the queue: true when the queue took it (it sends it later
// through ISession::SendPrepared or tells the sink).
bool OfferToQueue(IGroupPicMsgSendMgr* queue, IBaseData* record, IBaseArray* descriptors);
// Encodes the body with the descriptors into the record; false when it cannot be encoded.
bool EncodeBody(IBaseData* record, IBaseArray* descriptors);

// The parts of a prepared record.
struct PreparedRecord {
  ComPtr<IIMMsgPack> pack;
  ComPtr<ISendResultSink> sink;
  CBuffer body;
  bool picturesUploaded = false;
};
[[nodiscard]] bool ReadRecord(IBaseData* record, PreparedRecord& out);

// A 10-byte piece header: format 2 after the picture queue, else 1; the rest zero.
QByteArray PieceHeader(bool picturesUploaded);

// A sent message's row (sender the user, receiver 0), stored as "sending".
sessions::StoredMessage StoreSent(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                                  const QString& selfName);
// A received message's row.
sessions::StoredMessage StoreReceived(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                                      DWORD sender, const QString& senderName);

// The outcome of a send reply: -2, or -4 with "@CallbackResult_dwRetCode" and
// "@CallbackResult_strFailPrompt"; with `emptyTextFails` a refusal without text is -3.
std::pair<LONG, ComPtr<IBaseData>> SendReplyResult(IBaseData* reply, bool emptyTextFails);

// The recent-contacts entry of a group (kind 2) or discussion (kind 3), at the server time.
void AddRecent(const ServiceSource& services, DWORD key, BYTE kind);

}  // namespace groupsession

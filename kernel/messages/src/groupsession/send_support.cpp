/*
 * Helpers that build, read and record a group message on its way out or in. MakeSendRecord gathers
 * the pack, the sink and one descriptor per picture into a record; the record then goes through
 * OfferToQueue, or through EncodeBody when no queue takes it, and ReadRecord unpacks it again for
 * sending. The SendRecordKey names are the contract between these steps. The remaining functions
 * write history rows, translate a reply code for the sink and update the recent contacts; they
 * keep no state of their own.
 */
#include "groupsession/send_support.h"

#include <QImageReader>

#include "common/time_util.h"
#include "core/msg_log.h"
#include "core/peer_lookups.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/recent_contacts.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace groupsession {

namespace {

// The type comes from the format Qt detects in the file, not from its extension. A file it cannot
// read gives an empty format and so counts as kOther.
BYTE ProbeType(const QString& path) {
  const QByteArray format = QImageReader::imageFormat(StorageBase::File::ConvertToPureFile(path));
  if (format == "jpeg" || format == "jpg") return PictureType::kJpeg;
  if (format == "gif") return PictureType::kGif;
  return PictureType::kOther;
}

// Adds one picture entry with its type, path and shortcut; the file id, server and cookie fields
// start at zero. Only a failure to create the entry is reported.
bool AddDescriptor(IBaseArray* descriptors, BYTE type, const QString& path, const QString& shortcut) {
  ComPtr<IBaseData> descriptor;
  ComPtr<IBaseArray> servers;
  if (FAILED(descriptors->CreateData(descriptor.Put())) || !descriptor) return false;
  (void)descriptor->SetBool(u"bUserful", FALSE);
  (void)descriptor->SetByte(u"cType", type);
  (void)descriptor->SetDword(u"dwFileID", 0);
  (void)descriptor->SetDword(u"dwServerIp", 0);
  (void)descriptor->SetDword(u"dwServerPort", 0);
  (void)descriptor->SetDword(u"dwCookie", 0);
  (void)descriptor->CreateArray(u"arrayServerIP", servers.Put());
  CBuffer empty;
  (void)descriptor->SetMem(u"bufKs", empty.GetBuffer());
  (void)descriptor->SetStr(u"strFileName", BaseData::Wide(path));
  (void)descriptor->SetStr(u"strShortCut", BaseData::Wide(shortcut));
  (void)descriptor->SetStr(u"strCode", u"");
  return true;
}

// Shared by StoreSent and StoreReceived. The result carries an id and attributes only if the row
// was saved; otherwise it stays in its default state. A sent row starts as kSending, and the
// attributes are returned so that its state can be changed later.
sessions::StoredMessage Store(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                              DWORD sender, DWORD receiver, const QString& senderName, const QString& receiverName,
                              bool sent) {
  sessions::StoredMessage stored;
  ComPtr<IBaseData> attributes;
  if (!pack || !BaseData::CreateData(attributes.Put())) return stored;
  attributes->AddRef();  // MakeMsgRecordInfo consumes one reference
  (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), sender, receiver, senderName, receiverName, sent ? 1 : 0, 0);
  if (sent) (void)attributes->SetByte(u"cSendState", MsgSendState::kSending);
  LONG id = -1;
  if (MsgUtil::SaveMsgRecord(services, aspect, key, pack, attributes.get(), &id)) {
    stored.id = id;
    stored.attributes = attributes;
  }
  return stored;
}

}  // namespace

// Walks the pack and makes one descriptor per image, in pack order: text, image, text, image gives
// two descriptors, for elements 1 and 3. Any element that cannot be read, or image file that
// cannot be prepared, stops the whole record, so the descriptors never fall out of step with the
// images. The upload flag starts as FALSE.
HRESULT MakeSendRecord(IIMMsgPack* pack, ISendResultSink* sink, ComPtr<IBaseData>& record,
                       ComPtr<IBaseArray>& descriptors) {
  if (!pack) return E_INVALIDARG;
  if (!BaseData::CreateData(record.Put()) || !BaseData::CreateArray(descriptors.Put())) return E_OUTOFMEMORY;
  LONG count = 0;
  if (FAILED(pack->GetElemCount(&count))) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIMMsgElement> element;
    BYTE type = 0;
    if (FAILED(pack->GetElem(i, element.Put())) || !element || FAILED(element->GetType(&type))) return E_FAIL;
    if (type != MSG_ELEM_IMAGE) continue;
    ComPtr<IIMMsgImage> image;
    if (FAILED(element.As(image)) || !image ||
        !MsgUtil::PrepareImageFile(image.get(), MsgUtil::OtherPictureFiles::kCopied))
      return E_FAIL;
    BStr path, shortcut;
    (void)image->GetPath(path.Put());
    (void)image->GetText2(shortcut.Put());
    BYTE pictureType = PictureType::kCustomFace;
    // Without a shortcut the file's own format decides the type; with one the picture stays a
    // custom face.
    if (shortcut.ToQString().isEmpty())
      pictureType = ProbeType(path.ToQString());
    else
      msglog::Write(2, u"TOCONFIRM", u"这个分支应该不会进来，因为都当普通图片处理了"_s);
    if (!AddDescriptor(descriptors.get(), pictureType, path.ToQString(), shortcut.ToQString())) return E_OUTOFMEMORY;
  }
  (void)record->SetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), pack);
  if (sink) (void)record->SetUnknown(SendRecordKey::kSendSink, uuidof<ISendResultSink>(), sink);
  (void)record->SetArray(SendRecordKey::kDescriptors, descriptors.get());
  (void)record->SetBool(SendRecordKey::kPicUploaded, FALSE);
  return S_OK;
}

// True means the queue now has the record and the caller must not send it as well. A missing
// queue, no pictures or any answer other than 1 gives false, and the caller goes on by itself.
bool OfferToQueue(IGroupPicMsgSendMgr* queue, IBaseData* record, IBaseArray* descriptors) {
  UINT count = 0;
  if (!queue || !descriptors || FAILED(descriptors->GetCount(&count)) || count == 0) return false;
  return queue->SendGroupPic(record, descriptors) == 1;
}

// Puts the encoded bytes into the record under kBody, where ReadRecord finds them; it must
// therefore run before the record is sent.
bool EncodeBody(IBaseData* record, IBaseArray* descriptors) {
  ComPtr<IIMMsgPack> pack;
  CBuffer body;
  if (!record || FAILED(record->GetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), pack.PutVoid())) || !pack ||
      !MsgUtil::EncodeMsgBodyEx(pack.get(), body, descriptors))
    return false;
  return SUCCEEDED(record->SetMem(SendRecordKey::kBody, body.GetBuffer()));
}

// Only the pack is required. A record without a sink or body still reads as true, with those parts
// left empty, and a missing upload flag counts as not uploaded.
bool ReadRecord(IBaseData* record, PreparedRecord& out) {
  if (!record || FAILED(record->GetUnknown(SendRecordKey::kMsgPack, uuidof<IIMMsgPack>(), out.pack.PutVoid())) ||
      !out.pack)
    return false;
  (void)record->GetUnknown(SendRecordKey::kSendSink, uuidof<ISendResultSink>(), out.sink.PutVoid());
  (void)BaseData::GetMem(record, SendRecordKey::kBody, out.body);
  BOOL uploaded = 0;
  out.picturesUploaded = SUCCEEDED(record->GetBool(SendRecordKey::kPicUploaded, &uploaded)) && uploaded;
  return true;
}

// Ten bytes, zero except byte 1, which is 2 after a picture upload and 1 otherwise. SendPiece
// later fills bytes 2 to 5 with the piece count, index and message id.
QByteArray PieceHeader(bool picturesUploaded) {
  QByteArray header(10, '\0');
  header[1] = char(picturesUploaded ? 2 : 1);
  return header;
}

// The receiver is stored as 0 with an empty name; the group itself is given by the key.
sessions::StoredMessage StoreSent(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                                  const QString& selfName) {
  return Store(services, aspect, key, pack, peer_lookups::SelfUin(services), 0, selfName, QString(), true);
}

sessions::StoredMessage StoreReceived(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                                      DWORD sender, const QString& senderName) {
  const DWORD self = peer_lookups::SelfUin(services);
  return Store(services, aspect, key, pack, sender, self, senderName, peer_lookups::ContactNameEx(services, self),
               false);
}

// Code 0, an absent code and a null reply all give Success without data, so a caller that treats a
// missing reply as a failure must test for it first, as OnReply does. For code 5 with an empty
// text the result is Failed if emptyTextFails is set and ServerError if not; both carry the code
// and text.
std::pair<LONG, ComPtr<IBaseData>> SendReplyResult(IBaseData* reply, bool emptyTextFails) {
  DWORD code = 0;
  if (reply && FAILED(reply->GetDword(u"dwRetCode", &code))) code = 0;
  if (code == 0) return {CallbackResult::Success, {}};
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {CallbackResult::Failed, {}};
  QString message;
  (void)BaseData::GetStr(reply, u"strRetMsg", message);
  (void)data->SetDword(u"@CallbackResult_dwRetCode", code);
  (void)data->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(message));
  const bool failed = emptyTextFails && message.isEmpty();
  return {failed ? CallbackResult::Failed : CallbackResult::ServerError, data};
}

// Uses the server's time rather than the local clock. Without the recent contacts service, nothing
// is recorded.
void AddRecent(const ServiceSource& services, DWORD key, BYTE kind) {
  if (const auto recent = FindService<IRecentCommMgr>(services))
    (void)recent->AddRecent(key, kind, DWORD(TimeUtil::GetServerTime()));
}

}  // namespace groupsession

/*
 * Checks the pictures of an outgoing pack against the limits and builds the data objects that go
 * with a message or a notice. The functions keep no state: the session calls CheckPictures first
 * and BuildSendData only when the result lets the send go on.
 */
#include "common/input_sender.h"

#include <QFileInfo>

#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

constexpr int kNoticeIcon = 1000;
constexpr int kNoticeLifetimeMs = 5000;

struct Kind {
  const char16_t* mainType;
  const char16_t* subType;
  bool withSender;
};

// Any type not named here, not only the buddy type, is sent as an ordinary buddy message.
Kind KindOf(LONG sessionType) {
  switch (sessionType) {
    case kChatSessionGroup:
      return {u"group", u"groupmsg", true};
    case kChatSessionTemp:
      return {u"buddy", u"tempmsg", false};
    case kChatSessionDiscussion:
      return {u"discuss", u"discussmsg", true};
    default:
      return {u"buddy", u"ccmsg", false};
  }
}

}  // namespace

// The first unreadable, oversized or unknown element ends the check, so element order decides
// which is reported. Missing files count towards neither total nor number, and are reported only
// if no limit is broken.
PictureCheck CheckPictures(IIMMsgPack* pack, LONG sessionType) {
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  UINT64 total = 0;
  int pictures = 0;
  bool missing = false;
  for (LONG index = 0; index < count; ++index) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(index, &type))) continue;
    if (type == MSG_ELEM_TEXT || type == MSG_ELEM_SYSFACE) continue;
    if (type != MSG_ELEM_IMAGE) return PictureCheck::kUnknownPart;
    ComPtr<IIMMsgImage> picture;
    BStr path;
    if (FAILED(pack->GetElem(index, picture.Put())) || !picture || FAILED(picture->GetPath(path.Put()))) continue;
    // Aliased paths stand for plain ones; pictures of the input box have plain paths.
    const QFileInfo info(StorageBase::File::ConvertToPureFile(path.ToQString()));
    if (!info.exists()) {
      missing = true;
      continue;
    }
    if (!info.isFile() || !info.isReadable()) return PictureCheck::kStatusUnreadable;
    const UINT64 size = UINT64(info.size());
    // A picture of exactly the limit is refused. Two of three fifths of the limit each pass here,
    // but their total fails below.
    if (size >= kPictureSizeLimit) return PictureCheck::kOneTooLarge;
    total += size;
    ++pictures;
  }
  if (total >= kPictureSizeLimit) return PictureCheck::kTotalTooLarge;
  // The count may equal its limit; only one more is too many.
  if (pictures > (sessionType == kChatSessionBuddy ? kBuddyPictureLimit : kOtherPictureLimit))
    return PictureCheck::kTooMany;
  return missing ? PictureCheck::kSomeMissing : PictureCheck::kFine;
}

// In group 1234 with own number 5678, "key" is "1234" and dwSendUin 5678; in a buddy session "key"
// is "5678" and there is no iMsgData.
ComPtr<IBaseData> BuildSendData(LONG sessionType, DWORD key, DWORD selfUin, IIMMsgPack* pack) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  const Kind kind = KindOf(sessionType);
  (void)data->SetStr(u"maintype", kind.mainType);
  (void)data->SetStr(u"subtype", kind.subType);
  // Uins and numbers from 2^31 stay positive.
  const DWORD keyValue = kind.withSender ? key : selfUin;
  (void)data->SetStr(u"key", BaseData::Wide(QString::number(keyValue)));
  if (kind.withSender) {
    ComPtr<IBaseData> message;
    (void)data->CreateData(u"iMsgData", message.Put());
    if (message) (void)message->SetDword(u"dwSendUin", selfUin);
  }
  (void)data->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
  return data;
}

ComPtr<IBaseData> BuildNoticeTip(const QString& text) {
  ComPtr<IBaseData> notice;
  if (!BaseData::CreateData(notice.Put())) return {};
  (void)notice->SetInt(u"nIconIndex", kNoticeIcon);
  (void)notice->SetStr(u"bsText", BaseData::Wide(text));
  (void)notice->SetInt(u"nLifetime", kNoticeLifetimeMs);
  return notice;
}

}  // namespace talkpane

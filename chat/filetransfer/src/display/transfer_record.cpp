/*
 * Builds the chat record of an ended transfer and sends timed notices to a contact's session. A
 * record is put together in display order: a picture, a main line, the parts that only some events
 * add, and a closing line break. The picture and line parts are added first and filled in later,
 * once the event code and side have chosen their content. One data object serves as the link's
 * data and is then passed on with the finished record.
 */
#include "display/transfer_record.h"

#include "display/file_display.h"
#include "display/file_item_state.h"
#include "display/send_file_text.h"
#include "display/transfer_pictures.h"
#include "interfaces/file_transfer.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "storage/file_view.h"
#include "sundrix/app_util.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;
using BaseData::Wide;

namespace talkpane {

namespace {

constexpr char16_t kSuccessPicture[] = u"platformsys:Chat\\FileTransfer\\sendFileCompleteIcon.png";
constexpr char16_t kSecurityPicture[] = u"platformsys:Chat\\FileTransfer\\safe.png";
constexpr int kNoticeIcon = 1001;

// The folder of a plain path: the text before its last separator, trailing ones dropped.
QString FolderOf(QString path) {
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) path.chop(1);
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  // Keeps the root as a folder: "/a.txt" is cut at 0 but gives "/". A name without a separator
  // gives an empty text.
  return cut < 0 ? QString() : path.left(std::max<qsizetype>(cut, 1));
}

// Returns the part so that the caller can fill or extend it later; the result is empty when the
// pack takes no text part.
ComPtr<IIMMsgText> AppendText(IIMMsgPack* pack, const QString& text) {
  ComPtr<IIMMsgText> part;
  if (FAILED(pack->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), part.PutVoid())) || !part) return {};
  (void)part->SetText(Wide(text));
  return part;
}

// A link is an ordinary text part with a kind and data attached. If the part cannot be added, the
// link is left out and the rest of the record stands.
void AppendLink(IIMMsgPack* pack, const QString& text, const GUID& kind, IBaseData* link) {
  if (const ComPtr<IIMMsgText> part = AppendText(pack, text)) (void)part->SetExtra(&kind, link);
}

// The part a received file adds: its full path and a link that shows it in its folder.
void AppendReceivedParts(IIMMsgPack* pack, const QString& filePath, IBaseData* link) {
  const QString fullPath = StorageBase::File::ConvertToPureFile(filePath);
  (void)AppendText(pack, u" \r\n    "_s);
  ComPtr<IIMMsgFile> file;
  if (SUCCEEDED(pack->AddElem(MSG_ELEM_FILE, uuidof<IIMMsgFile>(), file.PutVoid())) && file)
    (void)file->SetName(Wide(fullPath));
  (void)AppendText(pack, u" \r\n    "_s);
  // Without a data object the link text is still added, but it carries no folder or file to
  // select.
  if (link) {
    (void)link->SetStr(u"strFileFolder", Wide(FolderOf(fullPath)));
    (void)link->SetStr(u"strFileSelect", Wide(filePath));
    (void)link->SetBool(kRichLinkLocalFile, TRUE);  // written here, so the link may open it
  }
  AppendLink(pack, SendFileText(u"IDS_SENDFILE_OPEN_FOLDER"_s), kRichLinkFile, link);
}

// Missing data and a missing field both give an empty text. The refusal case below relies on this
// to tell whether a reason was supplied.
QString DataText(IBaseData* data, LPCWSTR name) {
  QString text;
  if (data) (void)BaseData::GetStr(data, name, text);
  return text;
}

}  // namespace

// Nothing is written to `pack` until the record is complete, so on a return of 0 the caller's
// pointer is as it was.
int BuildTransferRecord(const ServiceSource& services, DWORD transferred, DWORD uin, const QString& filePath,
                        DWORD fileSize, int side, int eventCode, IIMMsgPack** pack, IBaseData* data) {
  if (!pack) return 0;
  ComPtr<IIMMsgPack> record;
  if (!MsgUtil::CreateMsgPack(record.Put()) || !record) return 0;
  ComPtr<IBaseData> link;
  (void)BaseData::CreateData(link.Put());

  ComPtr<IIMMsgImage> picture;
  (void)record->AddElem(MSG_ELEM_IMAGE, uuidof<IIMMsgImage>(), picture.PutVoid());
  // The last path set wins. The failure picture is set first, and an event that wants another one
  // replaces it; without an image part the call does nothing.
  const auto setPicture = [&picture](const char16_t* path) {
    if (picture) (void)picture->SetPath(reinterpret_cast<LPCWSTR>(path));
  };
  // When the file does not exist, the failure picture set before stays in place.
  const auto setSecurityPicture = [&setPicture] {
    if (StorageBase::File::IsFileExist(QString::fromUtf16(kSecurityPicture))) setPicture(kSecurityPicture);
  };
  setPicture(kTransferFailurePicture);
  // Added empty now to hold its place right after the picture; its text follows once the event has
  // been sorted out.
  const ComPtr<IIMMsgText> line = AppendText(record.get(), QString());
  if (!line) return 0;

  const QString name = ShortenFileName(PathUtil::GetFileName(filePath));
  const QString size = FormatFileSize(fileSize);
  const QString done = FormatFileSize(transferred);
  const QString reason = DataText(data, u"strDeniedOfServerReason");
  const bool sending = side == kItemSending;
  const bool receiving = side == kItemReceiving;
  // A run that ended part-way, told from the sending or the receiving side (the sending side's
  // text followed by `sendPadding`); `neither` for a record of no side.
  const auto partWay = [&](const QString& sendKey, const QString& receiveKey, const QString& neither,
                           const QString& sendPadding = {}) {
    if (sending) return u" "_s + SendFileText(sendKey, {name, size, done}) + sendPadding;
    if (receiving) return u" "_s + SendFileText(receiveKey, {name, size, done});
    return neither;
  };
  QString text;
  bool receivedFile = false;
  bool settingsLink = false;
  // Each case only chooses text, picture and flags. Further parts are added after the switch, so
  // that they come behind the main line.
  switch (eventCode) {
    case TransferResultCode::kSuccess:
      setPicture(kSuccessPicture);
      if (sending) text = u" "_s + SendFileText(u"IDS_SENDFILE_SEND_SUCC"_s, {name, size});
      // Takes no name or size: the full path follows as a part of its own.
      if (receiving) text = u" "_s + SendFileText(u"IDS_SENDFILE_RECEIVE_SUCC"_s);
      receivedFile = receiving;
      break;
    case TransferResultCode::kRequestTimeOut:
      text = u" "_s + SendFileText(u"IDS_SENDFILE_ERROR_REQUEST_TIMEOUT"_s, {name, size});
      break;
    case TransferResultCode::kServerRefused:
      setSecurityPicture();
      text = u"  "_s + reason + u"  "_s;
      break;
    case TransferResultCode::kCancelledByPeer:
      // A record of no side means that the request was withdrawn before any run began, so its text
      // gives name and size but no amount done.
      text = partWay(u"IDS_SENDFILE_SENDING_TARGET_CANCEL"_s, u"IDS_SENDFILE_RECEIVE_TARGET_CANCEL"_s,
                     u" "_s + SendFileText(u"IDS_SENDFILE_BRREQUEST_BECANCEL"_s, {name, size}));
      break;
    case TransferResultCode::kRefusedByPeer:
      // A reason in the data replaces the standard refusal text and brings the security picture
      // with it.
      if (reason.isEmpty()) {
        text = u" "_s + SendFileText(u"IDS_SENDFILE_BEFEFUSED_TIP"_s, {name, size});
      } else {
        setSecurityPicture();
        text = u"  "_s + reason + u"  "_s;
      }
      break;
    case TransferResultCode::kLocalStop:
      text = u" "_s + SendFileText(u"IDS_SENDFILE_SELF_CANCEL_SEND"_s, {name, size});
      break;
    case 7:
    case TransferResultCode::kConnectionFailed:
      text = partWay(u"IDS_SENDFILE_SENDING_NET_ERROR"_s, u"IDS_SENDFILE_RECVING_NET_ERROR"_s, u" "_s, u"    "_s);
      break;
    case TransferResultCode::kCannotOpen:
      text = u" "_s + SendFileText(u"IDS_SENDFILE_ERROR_OPENFILEFAIL_REVC"_s, {name});
      break;
    case TransferResultCode::kWriteFailed:
      // Where the disk is full: the folder of the file.
      text = SendFileText(u"IDS_SENDFILE_ERROR_DISC_NO_SPACE"_s,
                          {FolderOf(StorageBase::File::ConvertToPureFile(filePath))});
      break;
    case kRecordSelfCancelRunning:
      text = partWay(u"IDS_SENDFILE_SENDING_SELF_CANCEL"_s, u"IDS_SENDFILE_RECVING_SELF_CANCEL"_s, u" "_s, u"    "_s);
      break;
    case TransferResultCode::kInterrupted:
      // Shares its texts with a cancel by the peer, but a record of no side gets only a blank.
      text = partWay(u"IDS_SENDFILE_SENDING_TARGET_CANCEL"_s, u"IDS_SENDFILE_RECEIVE_TARGET_CANCEL"_s, u" "_s);
      break;
    case TransferResultCode::kSecurityRefused:
      text = u" "_s + SendFileText(u"IDS_SENDFILE_REFUSE_MSG_TIP"_s, {name, size});
      break;
    case kRecordSecurityFlagged:
      setSecurityPicture();
      text = u"  "_s + DataText(data, u"strSecurityPrompt") + u"  "_s;
      settingsLink = true;
      break;
    // An unknown code still yields a record, with the failure picture and an empty line.
    default:
      break;
  }
  (void)line->SetText(Wide(text));
  if (receivedFile) AppendReceivedParts(record.get(), filePath, link.get());
  // Can share the link object with the received file's link: only kSuccess sets receivedFile and
  // only kRecordSecurityFlagged sets settingsLink, so one record never has both.
  if (settingsLink) {
    if (link) {
      (void)link->SetByte(u"clinktype", 2);
      (void)link->SetBool(u"bSetting", TRUE);
    }
    AppendLink(record.get(), SendFileText(u"IDS_SENDFILE_SECURITY_SETTING"_s), kRichLinkSettings, link.get());
  }
  (void)AppendText(record.get(), u" \r\n    \r\n"_s);
  // Comes after the last part has been added, so that the call is given the whole record.
  if (link)
    (void)MsgUtil::MakeMsgRecordInfoFromText(services, u"buddy"_s, u" "_s, u" "_s, QString::number(uin), record.get(),
                                             link.get());
  *pack = record.Detach();
  // Detach has passed the record's reference to the caller, who must release it.
  return 1;
}

int ShowTransferNotice(DWORD uin, const QString& text, int lifetimeMs) {
  ComPtr<IBaseData> notice;
  // The answer is 1 even when no data object can be made and no notice is sent.
  if (!BaseData::CreateData(notice.Put()) || !notice) return 1;
  (void)notice->SetInt(u"nIconIndex", kNoticeIcon);
  (void)notice->SetStr(u"bsText", Wide(text));
  (void)notice->SetInt(u"nLifetime", lifetimeMs);
  ChatAppUtil::NotifyContactSession(uin, notice.get());
  return 1;
}

}  // namespace talkpane

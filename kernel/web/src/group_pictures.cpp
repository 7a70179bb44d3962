/*
 * Checks the pictures of a group message against limits on count, file size and dimensions,
 * turning BMP files into JPG on the way, and fills a download record from a picture notice. A
 * picture's type is read from the file's content through ProbeFile, which the extension helpers
 * and the message check share. Paths may be aliased or plain; they are made plain before Qt opens
 * a file.
 */
#include "kernel/web/group_pictures.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "common/image_util.h"
#include "interfaces/msg_pack.h"
#include "kernel/web/contact_queries.h"
#include "network/net_helper.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/text_log.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// The file-name part of an aliased or plain path.
QString FileNameOf(const QString& path) {
  // The rightmost of the three separators wins. The colon counts because a name may follow an
  // alias directly: "UserDataImage:a.bmp" gives "a.bmp". Without a separator `cut` is -1 and the
  // whole text comes back.
  const qsizetype cut = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
  return path.mid(cut + 1);
}

// The picture type of the file at an aliased or plain path; `frames` as ImageUtil gives it.
DWORD ProbeFile(const QString& path, DWORD* frames = nullptr) {
  QFile file(StorageBase::File::ConvertToPureFile(path));
  if (!file.open(QIODevice::ReadOnly)) return ImageUtil::IMAGE_TYPE_UNKNOWN;
  return ImageUtil::GetPictureType(&file, frames);
}

void Log(const QString& text) { TextLog::Write(TextLog::kNormal, u"GroupPicJob", text); }

}  // namespace

namespace MiscUtilKernel {

BOOL ConvertBmpToJpg(const QString& source, QString& target) {
  QImage picture;
  if (!picture.load(StorageBase::File::ConvertToPureFile(source), "BMP")) return FALSE;
  // The old suffix stays in the name: "a.bmp" becomes "a.bmp.jpg".
  const QString name = u"%1.%2"_s.arg(FileNameOf(source), u"jpg"_s);
  const QString path = u"UserDataImage:"_s + name;
  if (!picture.isGrayscale()) picture = picture.convertToFormat(QImage::Format_RGB888);
  if (!picture.save(StorageBase::File::ConvertToPureFile(path), "JPG", 90)) return FALSE;
  // Written only once the JPG has been saved, so a failure leaves the caller's value as it was.
  target = path;
  return TRUE;
}

QString GetImageTypeExt(const QString& path) {
  switch (ProbeFile(path)) {
    case ImageUtil::IMAGE_TYPE_BMP:
      return u"bmp"_s;
    case ImageUtil::IMAGE_TYPE_GIF:
      return u"gif"_s;
    case ImageUtil::IMAGE_TYPE_JPG:
      return u"jpg"_s;
    default:
      break;
  }
  // Any other type, or a file that cannot be opened, falls back on the text after the path's last
  // dot; a path without a dot or ending in a backslash gives an empty answer.
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot < 0 || path.endsWith(u'\\')) return {};
  return path.mid(dot + 1);
}

BOOL GetImageExtWithDot(const QString& path, QString& ext) {
  return ImageUtil::GetImageExtByType(ProbeFile(path), ext) ? TRUE : FALSE;
}

}  // namespace MiscUtilKernel

namespace GroupUtil {

// FALSE comes in two kinds: a refusal, which sets `error`, and a pack that cannot be read or holds
// an element other than text, system face or image, which sets no text of its own. Checking goes
// on after a refusal, so the text of a later one replaces the earlier.
BOOL CheckGroupMsgImages(IIMMsgPack* pack, QString& error) {
  if (!pack) return FALSE;
  LONG count = 0;
  if (FAILED(pack->GetElemCount(&count))) return FALSE;
  int ordinary = 0;
  // The refusal stands on its own: a text missing from the configuration must not let it pass.
  bool refused = false;
  const auto refuse = [&](const QString& key) {
    error = DOR::LoadStringW(key);
    refused = true;
  };
  for (LONG i = 0; i < count; ++i) {
    BYTE kind = 0;
    if (FAILED(pack->GetElemType(i, &kind))) return FALSE;
    if (kind == MSG_ELEM_TEXT || kind == MSG_ELEM_SYSFACE) continue;
    if (kind != MSG_ELEM_IMAGE) return FALSE;
    ComPtr<IIMMsgImage> image;
    // An image that yields no object, path or existing file is passed over: it neither counts nor
    // refuses the message.
    if (FAILED(pack->GetElem(i, uuidof<IIMMsgImage>(), reinterpret_cast<void**>(image.Put()))) || !image) continue;
    BStr pathText;
    BStr shortCutText;
    if (FAILED(image->GetPath(pathText.Put()))) continue;
    QString path = pathText.ToQString();
    if (path.isEmpty() || !StorageBase::File::IsFileExist(path)) continue;
    (void)image->GetText2(shortCutText.Put());
    // An image with a shortcut text is exempt from the BMP conversion and from the count of
    // ordinary pictures, but not from the limits on size and dimensions.
    const bool customFace = !shortCutText.ToQString().isEmpty();
    if (!customFace && ProbeFile(path) == ImageUtil::IMAGE_TYPE_BMP) {
      QString converted;
      if (!MiscUtilKernel::ConvertBmpToJpg(path, converted)) continue;
      (void)image->SetPath(BaseData::Wide(converted));
      path = converted;
    }
    const QString plain = StorageBase::File::ConvertToPureFile(path);
    // A file of exactly the limit is refused here, while a picture of exactly the greatest width
    // or height passes below.
    if (QFileInfo(plain).size() >= kMaxGroupPictureBytes) refuse(u"IDS_Group_Image_TooBig"_s);
    if (!customFace) ++ordinary;
    DWORD frames = 0;
    if (ProbeFile(path, &frames) != ImageUtil::IMAGE_TYPE_UNKNOWN) {
      // Types without frames report 0; they still decode as one picture.
      QImageReader reader(plain);
      const QImage first = reader.read();
      if (!first.isNull() && (first.width() > kMaxGroupPictureWidth || first.height() > kMaxGroupPictureHeight))
        refuse(u"CF_Group_Image_TooLarge"_s);
    }
  }
  // One ordinary picture passes, two do not.
  if (ordinary >= 2) refuse(u"CF_Group_Image_TooManyImage"_s);
  if (ordinary >= 20) refuse(u"CF_Group_Image_TooManyCustomFace"_s);
  return refused ? FALSE : TRUE;
}

// TRUE means only that both pointers were given; fields missing from the notice do not fail the
// call.
BOOL GetGroupPicServer(const ServiceSource& services, IBaseData* notice, GroupPicDownload* record) {
  if (!notice || !record) return FALSE;
  ComPtr<IBaseArray> servers;
  (void)notice->GetArray(u"arrayServerIP", servers.Put());
  (void)notice->GetBool(u"bUserful", &record->useful);
  (void)notice->GetByte(u"cType", &record->type);
  const BYTE own = ContactUtil::GetSelfNetType(services);
  bool chosen = false;
  BYTE chosenType = 0;
  UINT count = 0;
  if (servers && SUCCEEDED(servers->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> server;
      DWORD ip = 0;
      WORD port = 0;
      BYTE type = 0;
      if (FAILED(servers->GetData(i, server.Put())) || !server || FAILED(server->GetDword(u"dwServerIp", &ip)) ||
          FAILED(server->GetWord(u"dwServerPort", &port)) || FAILED(server->GetByte(u"wServerNetWorkType", &type)))
        continue;
      Log(u"recv pic ip[%1]=%2,port=%3,networkType=%4"_s.arg(i)
              .arg(UtilNetWorkHelper::IPToString(ip))
              .arg(port)
              .arg(type));
      // The first entry of our own network type or of type 0 wins, and the loop goes on only to
      // log the rest. With own type 2 and entries of types 1, 0 and 2, the second is taken, not
      // the third.
      if (!chosen && (type == own || type == 0)) {
        chosen = true;
        chosenType = type;
        record->serverIp = ip;
        record->serverPort = port;
      }
    }
  }
  (void)notice->GetDword(u"dwFileID", &record->fileId);
  // When no entry of the list fits, the single address in the notice itself is used; `chosenType`
  // then stays 0 in the log line below.
  if (!chosen) {
    (void)notice->GetDword(u"dwServerIp", &record->serverIp);
    (void)notice->GetDword(u"dwServerPort", &record->serverPort);
  }
  (void)notice->GetDword(u"dwCookie", &record->cookie);
  if (record->serverIp != 0)
    Log(u"select recv pic ip=%1,port=%2,networkType=%3"_s.arg(UtilNetWorkHelper::IPToString(record->serverIp))
            .arg(record->serverPort)
            .arg(chosenType));
  // A key shorter than the record's is not used: the record keeps the caller's key.
  CBuffer key;
  // Of a longer key only the first bytes, as many as the record holds, are copied.
  if (BaseData::GetMem(notice, u"bufKs", key) && key.GetSize() >= sizeof(record->key))
    std::memcpy(record->key, key.GetData(), sizeof(record->key));
  (void)BaseData::GetStr(notice, u"strFileName", record->fileName);
  (void)BaseData::GetStr(notice, u"strShortCut", record->shortCut);
  (void)BaseData::GetStr(notice, u"strCode", record->code);
  (void)notice->GetGuid(u"guidPic", &record->pictureId);
  return TRUE;
}

}  // namespace GroupUtil

// Checks of the pictures of an outgoing group message, the download record of an announced
// group picture, and picture file names by content.
#pragma once

#include <QString>

#include "port/guid.h"
#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;
struct IIMMsgPack;

// Where and how to fetch one announced group picture; fields a notice lacks keep the values
// the caller set.
struct GroupPicDownload {
  BOOL useful = FALSE;
  BYTE type = 0;
  DWORD fileId = 0;
  DWORD serverIp = 0;
  DWORD serverPort = 0;
  DWORD cookie = 0;
  BYTE key[16] = {};
  QString fileName;
  QString shortCut;
  QString code;
  GUID pictureId{};
};

namespace GroupUtil {

// Picture limits of a group message.
inline constexpr qint64 kMaxGroupPictureBytes = 102400;  // a picture must be smaller
inline constexpr int kMaxGroupPictureWidth = 1024;
inline constexpr int kMaxGroupPictureHeight = 768;

// Converts bitmap pictures of the pack to JPEG and checks every picture; `error` ends as the
// text of the last limit broken. FALSE also for elements a group message may not carry.
ZV_TEST_API BOOL CheckGroupMsgImages(IIMMsgPack* pack, QString& error);
// Fills `record` from a picture notice, choosing the first server of the own network type (from
// the IM centre `services` find) or of type 0. FALSE when either notice or record is missing.
ZV_TEST_API BOOL GetGroupPicServer(const ServiceSource& services, IBaseData* notice, GroupPicDownload* record);

}  // namespace GroupUtil

namespace MiscUtilKernel {

// Writes the BMP at `source` as "UserDataImage:<name>.jpg"; `target` receives that path.
BOOL ConvertBmpToJpg(const QString& source, QString& target);
// "bmp", "gif" or "jpg" by content, else the path's extension.
ZV_TEST_API QString GetImageTypeExt(const QString& path);
// ".bmp", ".gif", ".jpg", ".png" or ".ico" by content; FALSE (and an empty text) otherwise.
ZV_TEST_API BOOL GetImageExtWithDot(const QString& path, QString& ext);

}  // namespace MiscUtilKernel

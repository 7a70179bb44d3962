// Where the gift manager keeps its files: the gift picture folder "GiftPic\" under
// "GlobalDataMisc:", which holds the pictures (named by the digest of their bytes) and the
// downloaded catalogue "GiftConfig.xml".
#pragma once

#include <QString>

struct IBaseData;

namespace gifts::GiftPaths {

// The aliased folder, with its trailing separator.
inline constexpr char16_t kPictureFolder[] = u"GlobalDataMisc:GiftPic\\";

// A stored "PicPath" as an aliased path: one without an alias lies under "GlobalDataMisc:".
QString Resolve(const QString& picPath);
// The plain path of the gift picture folder, created when missing; empty when it cannot be.
QString PictureFolder();
// True when the plain path names an existing entry directly inside the gift picture folder
// (after resolving "..", links of folders and the like).
bool IsInPictureFolder(const QString& plainPath);
// True when the item's "PicPath" names an existing file.
bool HasPictureFile(IBaseData* item);
// The plain path of a finished download ("FilePath" of the queue's result).
QString DownloadedFile(IBaseData* result);

}  // namespace gifts::GiftPaths

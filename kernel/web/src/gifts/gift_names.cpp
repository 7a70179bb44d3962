// The exported gift helpers: a gift's name and its picture file, read through the gift manager.

#include <QDir>

#include "common/common_util.h"
#include "gifts/gift_paths.h"
#include "info/info_common.h"
#include "interfaces/gift_mgr.h"
#include "kernel/web/misc_util_kernel.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace MiscUtilKernel {

QString GetGiftName(const ServiceSource& services, DWORD giftId) {
  const auto gifts = FindService<IGiftMgr>(services);
  if (!gifts) return {};
  ComPtr<IBaseData> record;
  if (FAILED(gifts->GetGiftInfo(giftId, record.Put())) || !record) {
    record = nullptr;
    if (FAILED(gifts->GetSpareGiftInfo(giftId, record.Put())) || !record) return {};
  }
  return contacts::ReadStr(record.get(), u"name");
}

QString GetGiftPicFilePath(const ServiceSource& services, DWORD giftId) {
  QString path;
  const auto gifts = FindService<IGiftMgr>(services);
  ComPtr<IBaseData> record;
  if (gifts && SUCCEEDED(gifts->GetGiftInfo(giftId, record.Put())) && record) {
    const QString picPath = contacts::ReadStr(record.get(), u"PicPath");
    // A path without an alias lies under "GlobalDataMisc:", for the check and the answer alike.
    const QString checked = gifts::GiftPaths::Resolve(picPath);
    if (!picPath.isEmpty()) path = StorageBase::File::ConvertToPureFile(checked);
    if (!StorageBase::File::IsFileExist(checked)) (void)gifts->UpdateGiftsInfo(nullptr, TRUE);
  }
  if (path.isEmpty()) path = CommonUtil::GetProgramParentDir() + u"Skin/GiftPic/%1.jpg"_s.arg(giftId);
  return path;
}

}  // namespace MiscUtilKernel

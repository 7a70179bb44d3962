// Services and objects that the code of the built modules asks for but that no built module
// serves yet: the modules that will serve them are still to come, or (with no class named)
// nothing in the system serves them and the callers take the failed look-up in their stride.
// The shipped-configuration test checks the list against the modules: an entry whose class a
// built module now serves must go, and the class be declared instead.
#pragma once

#include <QString>
#include <QStringList>

#include "port/com.h"

namespace testing_config {

struct UnservedLookUp {
  IID id;
  const char16_t* interfaceName;
  const char16_t* servingClass;  // null: no module of the system serves it
};

inline constexpr UnservedLookUp kUnservedLookUps[] = {
    {"{074673B3-ACB4-4A60-B2BF-78E540EB7321}"_guid, u"IStockMarket", u"CStockMarket"},
    {"{B9B9C3A7-E041-4602-B4F8-C61D5B240F62}"_guid, u"IStockMinute", u"CStockMinute"},
    {"{B4F20025-D5C4-4F25-9946-4EFDECB2E6CA}"_guid, u"IStockRadarChart", u"CStockRadarChart"},
    {"{B17F4EB7-C91D-4AFC-9B0E-3C8696E1F3EA}"_guid, u"IStockReference", u"CStockReference"},
    {"{C5F21292-DA63-41F5-8133-C3358EF6A86F}"_guid, u"ISelfStkRank", u"CSelfStkRank"},
    {"{812310A3-B2F2-40E3-B907-89BAADDF854E}"_guid, u"ISelfStockMgr", u"CSelfStockMgr"},
    {"{618F00B9-AAF4-420E-BE30-A29CE7613F99}"_guid, u"ISelfStockSearcher", u"CSelfStockSearcher"},
    {"{87BACB2A-4BF9-4AD1-A392-D01088ED17F1}"_guid, u"IUserConfigMgr", u"CUserConfigMgr"},
    {"{A81C56FD-A4DD-493E-B3B6-AB67F72C1BED}"_guid, u"IGroupFingerQuery", nullptr},
    {"{D5A7F56F-A1CC-40F0-B60D-C34C8AF85A0A}"_guid, u"IStockSearcher", u"CStockSearcher"},
    {"{AE566BF1-7A55-4A9E-A5B2-D3483F3CB16B}"_guid, u"ICameraMgr", u"CCameraMgr"},
    {"{3B31C6E2-F9C8-4156-9E1F-3B6F1DAB022B}"_guid, u"ISameSelfStk", u"CSameSelfStk"},
    {"{6060D040-6DF1-4E17-A823-E5F37096682B}"_guid, u"IClipvaultMgr", u"CClipvaultMgr"},
};

// The core's failed look-up reports (testing_log::failedLookUps) less those of the list.
inline QStringList UnexpectedLookUps(const QStringList& failedLookUps) {
  QStringList unexpected;
  for (const QString& text : failedLookUps) {
    bool listed = false;
    for (const UnservedLookUp& entry : kUnservedLookUps) listed = listed || text.contains(entry.id.toString());
    if (!listed) unexpected << text;
  }
  return unexpected;
}

}  // namespace testing_config

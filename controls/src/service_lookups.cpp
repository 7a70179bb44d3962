/*
 * Walks from a service to an object, its record and one field, and turns to a fallback as soon as
 * a step fails. Callers of the name and picture helpers therefore get something to display and no
 * error code. InfoName and GroupInfo do the shared steps and report failure as an empty string or
 * a null pointer, which leaves the choice of fallback to the public functions.
 */
#include "service_lookups.h"

#include "interfaces/contact_info.h"
#include "interfaces/custom_head.h"
#include "interfaces/discuss.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace widgetry::lookups {
namespace {

QString InfoName(const ServiceSource& services, DWORD uin) {
  const auto info = FindService<IContactInfoCore>(services);
  ComPtr<IBaseData> data;
  QString name;
  // The data pointer is tested as well as the result code, since a call may succeed without giving
  // a record.
  if (info && SUCCEEDED(info->GetContactInfo(uin, 1, data.Put())) && data)
    (void)BaseData::GetStr(data.get(), u"strName", name);
  return name;
}

ComPtr<IBaseData> GroupInfo(const ServiceSource& services, DWORD group) {
  const auto groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> object;
  ComPtr<IBaseData> info;
  // A missing service, a failed call and an absent group all end in the same null result.
  if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object) return {};
  if (FAILED(object->GetInfo(info.Put()))) return {};
  return info;
}

}  // namespace

QString ContactName(const ServiceSource& services, DWORD uin) {
  const QString name = InfoName(services, uin);
  // A contact 10001 without a stored name is shown as "10001".
  return name.isEmpty() ? QString::number(uin) : name;
}

QString HeadFile(const ServiceSource& services, DWORD uin, WORD headIndex) {
  QString file;
  if (const auto heads = FindService<ICustomHeadMgr>(services)) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(heads->GetCustomHeadInfo(uin, record.Put())) && record)
      (void)BaseData::GetStr(record.get(), u"strCustomHeadFile", file);
  }
  // With no custom picture the index chooses the file: 5 gives "platformsys:Head\5.jpg". Both
  // kinds of path then go through the same conversion.
  if (file.isEmpty()) file = u"platformsys:Head\\%1.jpg"_s.arg(headIndex);
  return StorageBase::File::ConvertToPureFile(file);
}

QString GroupHeadFile(const ServiceSource& services, DWORD group) {
  if (const auto info = GroupInfo(services, group)) {
    DWORD headId = 0;
    QString file;
    // A custom head needs a nonzero id and a nonempty file name; if either is lacking, the skin's
    // default picture is used.
    if (SUCCEEDED(info->GetDword(u"dwCustomGroupHeadId", &headId)) && headId &&
        BaseData::GetStr(info.get(), u"strCustomGroupHeadFile", file) && !file.isEmpty())
      return StorageBase::File::ConvertToPureFile(file);
  }
  return lookkit::SkinPath(u"Main\\group.bmp"_s);
}

QString GroupName(const ServiceSource& services, DWORD group) {
  QString name;
  if (const auto info = GroupInfo(services, group)) (void)BaseData::GetStr(info.get(), u"strGroupName", name);
  return name.isEmpty() ? QString::number(group) : name;
}

QString DiscussName(const ServiceSource& services, DWORD discussion) {
  const auto discussions = FindService<IDiscussMgr>(services);
  ComPtr<IDiscuss> object;
  BStr name;
  if (discussions && SUCCEEDED(discussions->GetDiscuss(discussion, object.Put())) && object &&
      SUCCEEDED(object->GetName(name.Put())) && name.Length() > 0)
    return name.ToQString();
  // Unlike contacts and groups, an unnamed discussion gets a fixed text and not its number.
  return u"讨论组"_s;
}

ComPtr<IBaseData> StockRefData(IBaseData* hit) {
  ComPtr<IBaseData> data;
  if (!hit) return {};
  // The field may be stored as an interface pointer or as a data object, so the second form is
  // tried when the first gives nothing.
  if (SUCCEEDED(hit->GetUnknown(u"pStkRefData", uuidof<IBaseData>(), data.PutVoid())) && data) return data;
  if (SUCCEEDED(hit->GetData(u"pStkRefData", data.Put())) && data) return data;
  return {};
}

void OpenChatSession(const ServiceSource& services, DWORD key, LONG type) {
  const auto sessions = FindService<IChatSessionMgr>(services);
  ComPtr<IChatSession> session;
  // The session is received only to complete the call and is released on return. A failed opening
  // is not reported to the caller.
  if (sessions) (void)sessions->OpenSession(key, type, nullptr, session.Put());
}

}  // namespace widgetry::lookups

/*
 * Turns a stored conversation's aspect and key into a heading by asking the contact, group or
 * discussion service, or a fixed table for system messages. An unknown aspect gives an empty
 * title.
 */
#include "common/conversation_title.h"

#include <map>

#include "interfaces/contact_info.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/msg_storage.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;
using BaseData::ReadStr;

namespace homedeck::records {

namespace {

// The text field `field` of the information of a group or discussion its manager opens;
// empty when the manager, the object or the field is missing.
template <typename Manager, typename Object>
QString InfoText(const ServiceSource& services, HRESULT (Manager::*open)(DWORD, Object**),
                 HRESULT (Object::*info)(IBaseData**), DWORD key, const char16_t* field) {
  ComPtr<Object> object;
  ComPtr<IBaseData> data;
  // The opening call may succeed and still hand back no object, so both are checked before the
  // information is requested. After any failed step `data` stays null, and ReadStr turns that into
  // the empty text.
  if (const auto manager = FindService<Manager>(services);
      manager && SUCCEEDED((manager.get()->*open)(key, object.Put())) && object)
    (void)(object.get()->*info)(data.Put());
  return ReadStr(data.get(), field);
}

}  // namespace

QString ConversationTitle(const ServiceSource& services, const QString& aspect, LONG key) {
  if (aspect == QString::fromUtf16(MsgAspect::kBuddy)) {
    ComPtr<IBaseData> info;
    if (const auto contacts = FindService<IContactInfoCore>(services))
      (void)contacts->GetContactInfo(DWORD(key), 3, info.Put());
    return ReadStr(info.get(), u"strName");
  }
  if (aspect == QString::fromUtf16(MsgAspect::kGroup)) {
    const QString name =
        InfoText<IGroupMgr>(services, &IGroupMgr::GetGroup, &IGroup::GetInfo, DWORD(key), u"strGroupName");
    // Groups alone fall back to their number: a nameless group 700 is titled "700", while a
    // nameless contact or discussion stays empty.
    return name.isEmpty() ? QString::number(key) : name;
  }
  if (aspect == QString::fromUtf16(MsgAspect::kDiscuss))
    return InfoText<IDiscussMgr>(services, &IDiscussMgr::GetDiscuss, &IDiscuss::GetData, DWORD(key), u"strDiscussName");
  if (aspect == u"系统消息"_s) {
    static const std::map<LONG, QString> kSystem = {{100, u"群系统消息"_s},
                                                    {101, u"加好友验证消息"_s},
                                                    {102, u"广播消息"_s},
                                                    {103, u"营销消息"_s},
                                                    {104, u"新闻资讯"_s}};
    // find() leaves the shared table unchanged on a miss: 102 gives 广播消息, and 105 gives an empty
    // title.
    const auto found = kSystem.find(key);
    return found == kSystem.end() ? QString() : found->second;
  }
  return {};
}

}  // namespace homedeck::records

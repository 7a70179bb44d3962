/*
 * Answers the list's questions about contacts, miniblogs and discussions by fetching one value
 * from a service and turning failure into a fixed answer. The text lookups share RecordText, which
 * fetches a record and reads one string field from it. WaitingMessages differs in that the caller
 * supplies the chain manager instead of a service source.
 */
#include "list/list_services.h"

#include "interfaces/contact_info.h"
#include "interfaces/contact_remark.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/long_nick.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/msg_chain.h"
#include "kernel/contacts/contact_util.h"
#include "list/head_files.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using BaseData::ReadStr;

using namespace Qt::StringLiterals;

namespace homedeck::list {

namespace {

// The text field `field` of the record a service hands out for `key`; empty when the service,
// the record or the field is missing.
template <typename Service, typename Key>
QString RecordText(const ServiceSource& services, HRESULT (Service::*fetch)(Key, IBaseData**), Key key,
                   const char16_t* field) {
  // The caller names only Service; Key is deduced from the method pointer and the key argument,
  // which must agree on the type. A failed fetch returns before the record is read.
  const auto service = FindService<Service>(services);
  ComPtr<IBaseData> record;
  if (!service || FAILED((service.get()->*fetch)(key, record.Put()))) return {};
  return ReadStr(record.get(), field);
}

}  // namespace

std::optional<WORD> ContactStatus(const ServiceSource& services, DWORD uin) {
  const auto statuses = FindService<IContactStatusMgr>(services);
  WORD status = 0;
  if (!statuses || FAILED(statuses->GetStatus(uin, &status))) return std::nullopt;
  return status;
}

DWORD SelfUin(const ServiceSource& services) { return ContactUtil::GetSelfUin(services); }

QString Remark(const ServiceSource& services, DWORD uin) {
  return RecordText<IContactRemarkMgr>(services, &IContactRemarkMgr::GetRemarkInfo, uin, u"strRemark");
}

QString LongNickname(const ServiceSource& services, DWORD uin) {
  return RecordText<ILongNickName>(services, &ILongNickName::GetLongNickInfo, uin, u"strLongNickname");
}

// Merges the two cases ContactHeadIndex keeps apart, no service and no record, into index 0.
int InfoHeadIndex(const ServiceSource& services, DWORD uin) { return ContactHeadIndex(services, uin).value_or(0); }

bool HasMiniBlogService(const ServiceSource& services) { return bool(FindService<IMiniBlog2Mgr>(services)); }

// The value returned can be handed to MiniBlogText as its item id.
std::optional<INT64> UnreadMiniBlog(const ServiceSource& services, DWORD uin) {
  const auto blogs = FindService<IMiniBlog2Mgr>(services);
  INT64 item = 0;
  if (!blogs || FAILED(blogs->GetUnreadMB(uin, &item))) return std::nullopt;
  return item;
}

QString MiniBlogText(const ServiceSource& services, INT64 itemId) {
  return RecordText<IMiniBlog2Mgr>(services, &IMiniBlog2Mgr::GetMBItem, itemId, u"strContent");
}

bool IsPutOut(const ServiceSource& services, DWORD uin) {
  const auto settings = FindService<IHomedeckSetting>(services);
  BOOL out = FALSE;
  // True needs the service, a successful call and a set flag; failure reads as not put out.
  return settings && SUCCEEDED(settings->IsPutOut(uin, &out)) && out;
}

bool IsInTempBlackList(const ServiceSource& services, DWORD uin) {
  const auto settings = FindService<ITalkpaneSetting>(services);
  BOOL found = FALSE;
  LONG index = -1;
  // The call also reports an index, which is not used here.
  return settings && SUCCEEDED(settings->IsInTempBlackList(uin, &found, &index)) && found;
}

DWORD DiscussRecvMsgType(const ServiceSource& services, DWORD discussion) {
  const auto discussions = FindService<IDiscussMgr>(services);
  ComPtr<IDiscuss> object;
  // Note the two fallbacks: with discussion 70001 unknown the result is 70001, but a known
  // discussion whose setting can't be read gives 0. A caller comparing with small setting values
  // has to allow for the first.
  if (!discussions || FAILED(discussions->GetDiscuss(discussion, object.Put())) || !object) return discussion;
  DWORD type = 0;
  if (FAILED(object->GetMsgRecvType(&type))) return 0;
  return type;
}

DWORD WaitingMessages(IIMMsgChainMgr* chains, const QString& mainType, DWORD key) {
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!chains || FAILED(chains->GetChains(list.Put())) || !list || FAILED(list->GetCount(&count))) return 0;
  // Chains hold their key as text, so the number is compared in its plain decimal form; a chain
  // key with leading zeros would not match.
  const QString keyText = QString::number(key);
  DWORD total = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMsgChain> chain;
    // A chain that can't be fetched or identified is passed over, and the others still count.
    if (FAILED(list->GetUnknown(i, uuidof<IMsgChain>(), chain.PutVoid())) || !chain) continue;
    BStr type, chainKey;
    DWORD items = 0;
    if (FAILED(chain->GetMainType(type.Put())) || FAILED(chain->GetKey(chainKey.Put()))) continue;
    if (type.ToQString() != mainType || chainKey.ToQString() != keyText) continue;
    // Several chains may match, so the counts add up: two matching chains with 2 and 3 messages
    // give 5. A chain whose count fails adds nothing.
    if (SUCCEEDED(chain->GetCount(&items))) total += items;
  }
  return total;
}

}  // namespace homedeck::list

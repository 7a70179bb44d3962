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
#include "shared/cs_cmd.h"
#include "shared/field_read.h"

using BaseData::ReadStr;

using namespace Qt::StringLiterals;

namespace homedeck::list {
namespace {

using CsCmd::Service;

}  // namespace

std::optional<WORD> ContactStatus(DWORD uin) {
  const auto statuses = Service<IContactStatusMgr>();
  WORD status = 0;
  if (!statuses || FAILED(statuses->GetStatus(uin, &status))) return std::nullopt;
  return status;
}

DWORD SelfUin() { return ContactUtil::GetSelfUin(); }

QString Remark(DWORD uin) {
  const auto remarks = Service<IContactRemarkMgr>();
  ComPtr<IBaseData> record;
  if (!remarks || FAILED(remarks->GetRemarkInfo(uin, record.put()))) return {};
  return ReadStr(record.get(), u"strRemark");
}

QString LongNickname(DWORD uin) {
  const auto nicks = Service<ILongNickName>();
  ComPtr<IBaseData> record;
  if (!nicks || FAILED(nicks->GetLongNickInfo(uin, record.put()))) return {};
  return ReadStr(record.get(), u"strLongNickname");
}

int InfoHeadIndex(DWORD uin) { return ContactHeadIndex(uin).value_or(0); }

bool HasMiniBlogService() { return bool(Service<IMiniBlog2Mgr>()); }

std::optional<INT64> UnreadMiniBlog(DWORD uin) {
  const auto blogs = Service<IMiniBlog2Mgr>();
  INT64 item = 0;
  if (!blogs || FAILED(blogs->GetUnreadMB(uin, &item))) return std::nullopt;
  return item;
}

QString MiniBlogText(INT64 itemId) {
  const auto blogs = Service<IMiniBlog2Mgr>();
  ComPtr<IBaseData> item;
  if (!blogs || FAILED(blogs->GetMBItem(itemId, item.put()))) return {};
  return ReadStr(item.get(), u"strContent");
}

bool IsPutOut(DWORD uin) {
  const auto settings = Service<IHomedeckSetting>();
  BOOL out = FALSE;
  return settings && SUCCEEDED(settings->IsPutOut(uin, &out)) && out;
}

bool IsInTempBlackList(DWORD uin) {
  const auto settings = Service<ITalkpaneSetting>();
  BOOL found = FALSE;
  LONG index = -1;
  return settings && SUCCEEDED(settings->IsInTempBlackList(uin, &found, &index)) && found;
}

DWORD DiscussRecvMsgType(DWORD discussion) {
  const auto discussions = Service<IDiscussMgr>();
  ComPtr<IDiscuss> object;
  if (!discussions || FAILED(discussions->GetDiscuss(discussion, object.put())) || !object) return discussion;
  DWORD type = 0;
  if (FAILED(object->GetMsgRecvType(&type))) return 0;
  return type;
}

DWORD WaitingMessages(IIMMsgChainMgr* chains, const QString& mainType, DWORD key) {
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!chains || FAILED(chains->GetChains(list.put())) || !list || FAILED(list->GetCount(&count))) return 0;
  const QString keyText = QString::number(key);
  DWORD total = 0;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMsgChain> chain;
    if (FAILED(list->GetUnknown(i, uuidof<IMsgChain>(), chain.putVoid())) || !chain) continue;
    BStr type, chainKey;
    DWORD items = 0;
    if (FAILED(chain->GetMainType(type.put())) || FAILED(chain->GetKey(chainKey.put()))) continue;
    if (type.toQString() != mainType || chainKey.toQString() != keyText) continue;
    if (SUCCEEDED(chain->GetCount(&items))) total += items;
  }
  return total;
}

}  // namespace homedeck::list

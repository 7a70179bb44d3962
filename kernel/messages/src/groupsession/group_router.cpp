/*
 * Turns a raw push into one call on the manager that handles it. OnReceive decodes the buffer with
 * a codec made for the sub-command, then RouteMessage or RouteNotice picks the target by
 * cGroupType and writes values from the header into the body, because the targets are given the
 * body alone. The managers are looked up through m_services on each push. A failed lookup or
 * decoding normally ends the push with an error code, and nothing is queued here for another try.
 */
#include "groupsession/group_router.h"

#include "core/msg_log.h"
#include "discuss/data_util.h"
#include "groupsession/group_access.h"
#include "groupsession/group_push_codec.h"
#include "groupsession/group_session_mgr.h"
#include "interfaces/discuss.h"
#include "interfaces/group_notices.h"
#include "kernel/messages/session_access.h"
#include "port/answer_as.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace groupsession {

namespace {

constexpr BYTE kGroupTypeNone = 0;
constexpr BYTE kGroupTypeGroup = 1;
constexpr BYTE kGroupTypeDiscussion = 2;

void LogUnknown() { msglog::Write(2, u"GPLog", u"这都收到啥了？！"_s); }

}  // namespace

HRESULT CGroupTOCProtocolCenter::QueryInterface(REFIID riid, void** object) {
  // IIMObject reaches the component interface, as the component manager expects.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// Offers this object as the receiver whatever the two ids ask for; the AddRef gives the caller a
// reference of its own.
HRESULT CGroupTOCProtocolCenter::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = static_cast<ICSReceiverSink*>(this);
  AddRef();
  return S_OK;
}

HRESULT CGroupTOCProtocolCenter::OnListUpdate(LONG kind, IBaseArray* list) {
  // Kinds other than 2 are answered with 1, the value of S_FALSE: not an error, but not handled
  // either.
  if (kind != kGroupListKind) return 1;
  const ComPtr<IGroupMgrInternal> manager = GroupManager(m_services);
  if (!manager) return E_FAIL;
  return manager->UpdateGroupList(list);
}

HRESULT CGroupTOCProtocolCenter::OnReceive(DWORD command, IBaseData* header, IBuffer* buffer) {
  if (!header) return E_INVALIDARG;
  const WORD subCommand = WORD(command);
  // The range test needs the full command, because the cast keeps only the low 16 bits: 0x10052
  // would otherwise pass as 0x0052.
  if (command > 0xFFFF || !IsGroupPush(subCommand)) {
    LogUnknown();
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> body;
  if (!buffer || FAILED(CPacketFieldCoder::Create<GroupPushCodec>(codec.Put(), subCommand)) ||
      FAILED(codec->Decode(buffer, body.Put(), nullptr)) || !body)
    return E_FAIL;
  if (subCommand == GroupNotice::kGroupMessage) return RouteMessage(subCommand, header, body.get());
  return RouteNotice(subCommand, header, body.get());
}

// The header is copied into the body first and dwGroupId is written after it, so the header's
// dwMsgFromUin is what the receivers read as the group id. cGroupType is read from the merged
// body.
HRESULT CGroupTOCProtocolCenter::RouteMessage(WORD subCommand, IBaseData* header, IBaseData* body) {
  (void)header->CopyTo(body);
  (void)body->SetDword(u"dwGroupId", discuss::ReadDword(header, u"dwMsgFromUin"));
  switch (discuss::ReadByte(body, u"cGroupType")) {
    case kGroupTypeGroup: {
      const auto manager = FindService<IGroupSessionMgr>(m_services);
      ComPtr<IGroupMsgReceiver> receiver;
      if (!manager || FAILED(manager.As(receiver)) || !receiver) {
        msglog::Write(2, u"GPLog", u"收到群消息，但是pInt==NULL！"_s);
        return E_FAIL;
      }
      return receiver->OnGroupMsg(subCommand, body);
    }
    case kGroupTypeDiscussion: {
      const auto manager = FindService<IDiscussSessionMgr>(m_services);
      ComPtr<sessionaccess::IDiscussMsgReceiver> receiver;
      if (!manager || FAILED(manager.As(receiver)) || !receiver) {
        msglog::Write(2, u"GPLog", u"收到讨论组消息，但是pSsInt==NULL！"_s);
        return E_FAIL;
      }
      return receiver->OnDiscussMsg(subCommand, body);
    }
    default:
      LogUnknown();
      return E_FAIL;
  }
}

// A discussion notice is not passed on: it triggers a refresh of that discussion and ends with
// S_FALSE. Other types, 0 included, go to the group manager with the receiver, group id and
// sub-command added to the body.
HRESULT CGroupTOCProtocolCenter::RouteNotice(WORD subCommand, IBaseData* header, IBaseData* body) {
  const DWORD from = discuss::ReadDword(header, u"dwMsgFromUin");
  const BYTE type = discuss::ReadByte(body, u"cGroupType");
  if (type == kGroupTypeNone) msglog::Write(2, u"CCCSNPLog", u"wCmd=0x%1, cGroupType=0!"_s.arg(subCommand, 0, 16));
  if (type == kGroupTypeDiscussion) {
    const auto discussions = FindService<IDiscussMgr>(m_services);
    ComPtr<IDiscussMgrEx> internal;
    ComPtr<IDiscussEx> discussion;
    if (discussions && SUCCEEDED(discussions.As(internal)) && internal &&
        SUCCEEDED(internal->GetDiscussEx(from, discussion.Put())) && discussion)
      (void)discussion->Refresh(nullptr);
    msglog::Write(3, u"CCCSNPLog",
                  u"更新资料后丢弃讨论组消息，wCmd=0x%1, GROUP_TYPE_GRP != cGroupType"_s.arg(subCommand, 0, 16));
    return S_FALSE;
  }
  (void)body->SetDword(u"dwToUin", discuss::ReadDword(header, u"dwToUin"));
  (void)body->SetDword(u"dwGroupId", from);
  const auto manager = FindService<IGroupMgr>(m_services);
  if (!manager) return E_FAIL;
  (void)body->SetWord(u"wCmd", subCommand);
  ComPtr<IGroupMgrInternal> internal;
  if (SUCCEEDED(manager.As(internal)) && internal) (void)internal->HandleGroupSysMsg(subCommand, body);
  return S_OK;
}

}  // namespace groupsession

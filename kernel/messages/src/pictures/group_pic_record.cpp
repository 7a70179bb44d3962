/*
 * Copies a picture descriptor into a fixed record, settles which server address goes with it, vets
 * picture paths, and ties a queue to one group or discussion. Field reads are lenient: their
 * results are dropped, so a missing field doesn't stop the fill. PicOwner::Set has to run before
 * Session or RaiseEvent can reach a conversation, since both work from the numbers it stores.
 */
#include "group_pic_record.h"

#include "common/vec_sink.h"
#include "core/msg_log.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
#include "interfaces/sessions.h"
#include "kernel/messages/session_access.h"
#include "kernel/web/contact_queries.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace grouppic {

bool GetGroupPicServer(const ServiceSource& services, IBaseData* descriptor, GroupPicRecord& record) {
  if (!descriptor) return false;
  BOOL useful = FALSE;
  (void)descriptor->GetBool(u"bUserful", &useful);
  record.useful = useful != FALSE;
  (void)descriptor->GetByte(u"cType", &record.type);
  (void)descriptor->GetDword(u"dwFileID", &record.fileId);
  (void)descriptor->GetDword(u"dwCookie", &record.cookie);
  CBuffer key;
  // A longer buffer is cut to its first 16 bytes, a shorter one is kept at its own length, and a
  // failed read leaves the record's key as it was.
  if (BaseData::GetMem(descriptor, u"bufKs", key)) record.key = key.ToByteArray().left(16);
  (void)BaseData::GetStr(descriptor, u"strFileName", record.fileName);
  (void)BaseData::GetStr(descriptor, u"strShortCut", record.shortCut);
  (void)BaseData::GetStr(descriptor, u"strCode", record.code);
  (void)descriptor->GetGuid(u"guidPic", &record.guid);
  bool chosen = false;
  ComPtr<IBaseArray> servers;
  UINT count = 0;
  // Without a readable list or count, chosen stays false and the descriptor's own address is used
  // below.
  if (SUCCEEDED(descriptor->GetArray(u"arrayServerIP", servers.Put())) && servers &&
      SUCCEEDED(servers->GetCount(&count))) {
    const BYTE own = ContactUtil::GetSelfNetType(services);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      if (FAILED(servers->GetData(i, entry.Put())) || !entry) continue;
      DWORD ip = 0;
      WORD port = 0;
      BYTE netType = 0;
      (void)entry->GetDword(u"dwServerIp", &ip);
      // The port may come under either of two names; the second is tried only when the first can't
      // be read.
      if (FAILED(entry->GetWord(u"dwServerPort", &port))) (void)entry->GetWord(u"wServerPort", &port);
      (void)entry->GetByte(u"wServerNetWorkType", &netType);
      msglog::Write(2, u"GroupPicMsgRecv",
                    u"recv pic ip[%1]=%2,port=%3,networkType=%4"_s.arg(i)
                        .arg(UtilNetWorkHelper::IPToString(ip))
                        .arg(port)
                        .arg(netType));
      // List order decides: with own = 2 and entries of type 1, 0, 2, the second wins although the
      // third matches exactly. The loop runs on after a choice so that the remaining entries are
      // still logged.
      if (!chosen && (netType == 0 || netType == own)) {
        record.serverIp = ip;
        record.serverPort = port;
        chosen = true;
      }
    }
  }
  if (!chosen) {
    (void)descriptor->GetDword(u"dwServerIp", &record.serverIp);
    (void)descriptor->GetDword(u"dwServerPort", &record.serverPort);
  }
  if (record.serverIp != 0)
    msglog::Write(
        2, u"GroupPicMsgRecv",
        u"select recv pic ip=%1,port=%2"_s.arg(UtilNetWorkHelper::IPToString(record.serverIp)).arg(record.serverPort));
  // True means only that there was a descriptor; serverIp can still be 0.
  return true;
}

bool IsPicturePath(const QString& path) {
  for (const QString& folder : {u"UserDataImage:"_s, u"UserDataCustomFaceRecv:"_s}) {
    if (!path.startsWith(folder)) continue;
    const QString name = path.mid(folder.size());
    // "UserDataImage:a.gif" passes, while "UserDataImage:" and "UserDataImage:sub/a.gif" fail. The
    // dot names need their own test because they contain none of the refused characters.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') &&
           name != u".."_s && name != u"."_s;
  }
  return false;
}

void PicOwner::Set(DWORD number, BYTE kind) {
  // Setting one number clears the other, which RaiseEvent depends on: it picks the sinks by
  // m_group alone.
  if (kind == GroupPicOwner::kGroup) {
    m_group = number;
    m_discussion = 0;
  } else if (kind == GroupPicOwner::kDiscussion) {
    m_discussion = number;
    m_group = 0;
  }
  m_kind = kind;
}

ComPtr<ISession> PicOwner::Session(const ServiceSource& services) const {
  if (m_kind == GroupPicOwner::kGroup && m_group != 0)
    return sessionaccess::FindSession(services, GroupPicOwner::kGroup, m_group);
  if (m_kind == GroupPicOwner::kDiscussion && m_discussion != 0)
    return sessionaccess::FindSession(services, GroupPicOwner::kDiscussion, m_discussion);
  return {};
}

void PicOwner::RaiseEvent(LONG event, IBaseData* data) const {
  // Group sinks get the data pointer as an integer, and the cast adds no reference to the object.
  if (m_group != 0) {
    for (IGroupEventSink* sink : CVecSink<IGroupEventSink>())
      (void)sink->OnGroupEvent(event, m_group, reinterpret_cast<std::uintptr_t>(data));
  } else {
    for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>()) (void)sink->OnDiscussEvent(event, m_discussion, data);
  }
}

}  // namespace grouppic

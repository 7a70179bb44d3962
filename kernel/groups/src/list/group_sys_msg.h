// The group system messages: the notices the server pushes about a group's members,
// administrators, creator and information (0xFF07 to 0xFF0E, 0xFF16) bring the group model up
// to date and reach the group event sinks with the names the windows show; a name that is not
// known yet is asked for first, and the notices that need it wait for it, per Uin and in
// order. The room notices go to their own handlers. Main thread only.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct IGroup;

namespace grouplist {

class CGroupMgr;

class CGroupSysMsgHandler {
 public:
  CGroupSysMsgHandler(CGroupMgr& owner, ServiceSource services);
  ~CGroupSysMsgHandler();
  CGroupSysMsgHandler(const CGroupSysMsgHandler&) = delete;
  CGroupSysMsgHandler& operator=(const CGroupSysMsgHandler&) = delete;

  HRESULT Dispatch(WORD command, IBaseData* notice);
  // The contact-information request `requestId` ended.
  HRESULT OnNameFetched(LONG code, DWORD requestId);

 private:
  HRESULT MemberJoined(IBaseData* notice);
  HRESULT MemberLeft(IBaseData* notice);
  HRESULT JoinRequest(IBaseData* notice);
  HRESULT JoinAnswered(IBaseData* notice);
  HRESULT AdminChanged(IBaseData* notice);
  HRESULT MemberAction(IBaseData* notice);
  HRESULT InfoChanged(IBaseData* notice);
  HRESULT GroupCreated(IBaseData* notice);

  QString GroupName(DWORD group, IBaseData* notice) const;
  // Resolves the name of `uin` for the event `kind`; true when the event waits for it.
  bool ResolveName(LONG kind, DWORD uin, DWORD group, IBaseData* eventData, QString& name);
  // Raises the event now, or leaves it to the name completion.
  void Raise(LONG kind, DWORD group, IBaseData* eventData, bool deferred);
  void RaiseNamed(LONG kind, DWORD group, IBaseData* eventData, const QString& name);

  struct Deferred {
    DWORD group;
    LONG kind;
    ComPtr<IBaseData> data;
  };
  class NameSink;

  CGroupMgr& m_owner;
  ServiceSource m_services;
  ComPtr<NameSink> m_nameSink;
  std::map<DWORD, std::vector<Deferred>> m_deferred;
  std::map<DWORD, QString> m_nameCache;
  std::map<DWORD, DWORD> m_nameRequests;  // request id to Uin
  std::map<DWORD, LONG> m_earlyAnswers;   // answers that came before their request id was known
};

}  // namespace grouplist

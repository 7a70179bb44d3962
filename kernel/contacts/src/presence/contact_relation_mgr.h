// The contact relation component: relations per Uin in the user's info storage, the buddy
// list of the sign-in, and adding, answering and deleting buddies.
#pragma once

#include <map>

#include "interfaces/account_list.h"
#include "interfaces/contact_relation.h"
#include "interfaces/cs_receiver.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "presence/component_base.h"

struct IIMInfoAspect;

namespace presence {

// Other components reach it as relation manager, relation store, list sink and receiver of server
// pushes. The private destructor keeps outside code from deleting it directly.
class ZV_TEST_API CIMContactRelationMgr final
    : public CComponentObject<CIMContactRelationMgr, IIMContactRelationMgr, IIMContactRelationStore, IIMListUpdateSink,
                              ICSReceiverSink> {
 public:
  CIMContactRelationMgr();

  HRESULT GetRelationType(DWORD uin, DWORD* type) override;
  HRESULT SetRelationType(DWORD uin, DWORD type) override;
  HRESULT GetContactsByRelation(DWORD type, IBaseArray** uins) override;
  HRESULT AddBuddy(DWORD uin, IBaseData* request, IKeyedSinkBase* sink) override;
  HRESULT DeleteBuddy(DWORD uin, IBaseData* reserved, IKeyedSinkBase* sink) override;
  HRESULT AcceptBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase* sink) override;
  HRESULT RefuseBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase* sink) override;

  // Writes the type and tells listeners, nothing more. SetRelationType also takes care of the
  // folder and of refreshing the contact.
  HRESULT SetRelation(DWORD uin, DWORD type, BOOL save) override;

  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override;
  // A success code other than S_OK; OnListUpdate returns the same for lists it does not handle.
  HRESULT OnListUpdateEnd(LONG) override { return 1; }

  HRESULT OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // The pending add-buddy choice of a Uin (tests).
  bool HasPendingChoice(DWORD uin) const { return m_choices.count(uin) != 0; }

 private:
  class Forwarder;
  ~CIMContactRelationMgr() override;

  // Gives 0 on failure; pass result to tell that from a stored 0.
  DWORD StoredType(DWORD uin, HRESULT* result = nullptr);
  HRESULT SendAnswer(DWORD uin, bool accept, IBaseData* answer, IKeyedSinkBase* sink);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void RemoveBuddy(DWORD uin);
  // The notice may be null; then the saved choice alone decides the folder.
  void BuddyAdded(DWORD uin, IBaseData* notice);
  HRESULT OnBuddyNotice(IBaseData* header, IBuffer* body);
  HRESULT OnRelationNotice(IBuffer* body);
  void OnAddResult(LONG code, DWORD uin, IBaseData* data);
  void OnDeleteResult(LONG code, DWORD uin, IBaseData* data);

  ComPtr<IIMInfoAspect> m_store;
  // Folder choices by Uin, put in by AddBuddy and by accepting a request, taken out by the buddy
  // notice.
  std::map<DWORD, ComPtr<IBaseData>> m_choices;
  // Holds the manager's own forwarder for each running add; the callers themselves wait in
  // m_addCallers. Deletes are split the same way.
  CKeyedSinkMap m_addRequests;
  CKeyedSinkMap m_deleteRequests;
  CKeyedSinkMap m_acceptAnswers;
  CKeyedSinkMap m_refuseAnswers;
  CKeyedSinkMap m_addCallers;
  CKeyedSinkMap m_deleteCallers;
  // The adapter and both forwarders point back to this object and are detached in the destructor.
  ComPtr<CSReplyAdapter<CIMContactRelationMgr>> m_adapter;
  ComPtr<Forwarder> m_addForwarder;
  ComPtr<Forwarder> m_deleteForwarder;
};

}  // namespace presence

// The chat module's session service: one chat session (and window) per session key (id and
// session type), the opening order of the windows, the routing of incoming items into open
// windows (message behaviour) and out of the message chains, and the stock-code finder of
// the message views.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "interfaces/chat_session.h"
#include "interfaces/msg_behavior.h"
#include "interfaces/platform_core.h"
#include "kernel/web/msg_behavior.h"
#include "manager/manager_sinks.h"
#include "manager/stock_codes.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {

inline constexpr CLSID CLSID_CChatSessionMgr = "{1531A120-3AE1-4CE6-919F-540926080D37}"_guid;

// What the manager reaches outside itself. The program uses DefaultSessionMgrEnvironment();
// tests replace parts of it.
struct SessionMgrEnvironment {
  std::function<HRESULT(LONG type, IChatSession** session)> makeSession;  // a new session of the type
  std::function<bool()> selfOnline;                                       // the own account is online
  std::function<BYTE(DWORD group)> groupRecvType;                         // the group's effective receive type
  std::function<DWORD(DWORD discussion)> discussRecvType;                 // the discussion's receive type
  StockLookUp findStock;                                                  // the stock index of a six-digit code
};

SessionMgrEnvironment DefaultSessionMgrEnvironment(const ServiceSource& services);

class ZV_TEST_API CChatSessionMgr : public ComObject<CChatSessionMgr, SingleThreadCount, IChatSessionMgr,
                                                     DispatchStub<IIMComponent>, IMsgBehaviorQuery> {
 public:
  CChatSessionMgr();
  // The message chains are found through `services`.
  explicit CChatSessionMgr(SessionMgrEnvironment environment, ServiceSource services = PlatformService);

  // Also answers IIMObject, with the component interface.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT OpenSession(DWORD id, LONG type, IBaseData* context, IChatSession** session) override;
  HRESULT FindSession(DWORD id, LONG type, IChatSession** session) override;
  HRESULT RemoveSession(DWORD id, LONG type) override;
  HRESULT GetSessionCount(int* count) override;
  HRESULT GetLastWindowRect(RECT* rect) override;
  HRESULT ParseStockCodes(BSTR text, IBaseArray** codes) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  // {D5362940}: the behaviour helper's route receiver; {CF224D55}: the temporary-session sink.
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                           IBaseData* item) override;

  // Items taken out of a message chain: opens their session and hands them to it.
  void RouteChainItems(const QString& mainType, const QString& subType, const QString& key, IBaseArray* items);
  // Lets the chains of the key deliver all their items (kind: a session type, or -1 for none).
  void DeliverPendingChainItems(LONG kind, const QString& key);
  void OnContactRelationChanged(DWORD uin, DWORD oldType, DWORD newType);

 protected:
  ~CChatSessionMgr() override;

 private:
  using Key = std::pair<DWORD, LONG>;  // id, session type

  HRESULT CreateSession(const Key& key, IBaseData* context, IChatSession** session);
  // Hands the items kept from a failed opening of the key to its new session.
  void HandOverHeldItems(const Key& key, IChatSession* session);
  void ForgetOpening(const Key& key);
  void BindSinks(bool bind);

  SessionMgrEnvironment m_env;
  ServiceSource m_services;
  std::map<Key, ComPtr<IChatSession>> m_sessions;
  std::vector<Key> m_openingOrder;
  // Items that left their chain while their session could not be opened.
  std::map<Key, std::vector<ComPtr<IBaseData>>> m_heldItems;
  CMsgBehaviorHelper m_behavior;
  ComPtr<RelationSink> m_relationSink = RelationSink::Make();
  ComPtr<ChainSink> m_chainSink = ChainSink::Make();
  ComPtr<TempSessionSink> m_tempSink = TempSessionSink::Make();
};

}  // namespace talkpane

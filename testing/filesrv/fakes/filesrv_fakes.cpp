/*
 * Component classes that answer from one shared state, FileWorld(), and do no work of their own. A
 * test fills in the ticket and the servers before the code under test asks for them, and
 * afterwards reads what the sessions and the discussion manager recorded. DllGetClassObject finds
 * the managers in kClasses; sessions are not in that table, the session managers make them on
 * request.
 */
#include "testing/filesrv/filesrv_fakes.h"

#include "interfaces/platform_core.h"
#include "interfaces/server_list.h"
#include "interfaces/service_ticket.h"
#include "interfaces/sessions.h"
#include "kernel/messages/session_access.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/class_table.h"
#include "testing/stubs/served_component.h"

namespace testing_filesrv {

// Built at the first call and then kept, so entries left by one test stay until something clears
// them.
FileServerWorld& FileWorld() {
  static FileServerWorld world;
  return world;
}

namespace {

class FakeTicketMgr final : public ComObject<FakeTicketMgr, SingleThreadCount, DispatchStub<IServiceTicketMgr>,
                                             testing_stubs::ServedComponent> {
 public:
  HRESULT GetTicket(BYTE type, IBaseData** ticket) override {
    if (!ticket) return E_POINTER;
    // Leaving the ticket empty is how a test gets the not-found answer; *ticket is not written
    // then.
    if (type != 1 || FileWorld().ticket.isEmpty()) return E_NOTFOUND;
    if (!BaseData::CreateData(ticket)) return E_FAIL;
    CBuffer bytes(FileWorld().ticket.constData(), DWORD(FileWorld().ticket.size()));
    (void)(*ticket)->SetByte(u"cTicketType", 1);
    (void)(*ticket)->SetMem(u"bufTicketData", bytes.GetBuffer());
    return S_OK;
  }
  HRESULT UpdateTicket(BYTE) override { return E_NOTIMPL; }
  HRESULT StopUpdate(BYTE) override { return E_NOTIMPL; }
  HRESULT RequestTicket(BYTE, IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSink(IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT SetTicketData(IBuffer*) override { return E_NOTIMPL; }

 private:
  ~FakeTicketMgr() = default;
};

class FakeServerListMgr final : public ComObject<FakeServerListMgr, SingleThreadCount, DispatchStub<IServerListMgr>,
                                                 testing_stubs::ServedComponent> {
 public:
  HRESULT GetServerList(BYTE type, IBaseArray** list) override {
    if (!list) return E_POINTER;
    if (type != 6 || FileWorld().servers.empty()) return E_NOTFOUND;
    if (!BaseData::CreateArray(list)) return E_FAIL;
    for (const ListedFileServer& server : FileWorld().servers) {
      ComPtr<IBaseData> entry;
      if (FAILED((*list)->CreateData(entry.Put())) || !entry) continue;
      (void)entry->SetByte(u"cNetType", 1);
      (void)entry->SetDword(u"dwServerIp", server.ip);
      (void)entry->SetWord(u"wServerPort", server.port);
      (void)entry->SetByte(u"wServerNetWorkType", server.netType);
    }
    return S_OK;
  }
  HRESULT RequestServerList(BYTE, IKeyedCallbackSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSink(IKeyedCallbackSink*) override { return E_NOTIMPL; }

 private:
  ~FakeServerListMgr() = default;
};

// Files what it is handed under the kind and number given at construction. SetId succeeds but
// leaves m_number alone, so later records still carry the first number.
class FakeSession final : public ComObject<FakeSession, SingleThreadCount, ISession> {
 public:
  FakeSession(BYTE kind, DWORD number) : m_kind(kind), m_number(number) {}
  HRESULT SendMsg(IIMMsgPack*, ISendResultSink*) override { return E_NOTIMPL; }
  HRESULT RemoveSendSink(ISendResultSink*) override { return E_NOTIMPL; }
  HRESULT SetId(DWORD) override { return S_OK; }
  HRESULT OnRecvMsg(IBaseData*, DWORD) override { return E_NOTIMPL; }
  // The entry holds a reference to the message, not a copy of its fields, so changes made to the
  // object after this call show in the record too.
  HRESULT OnPicturesReady(IBaseData* message) override {
    FileWorld().picturesReady.push_back({m_kind, m_number, message});
    return S_OK;
  }
  HRESULT SendPrepared(IBaseData* record) override {
    FileWorld().sendPrepared.push_back({m_kind, m_number, record});
    return S_OK;
  }

 private:
  BYTE m_kind;
  DWORD m_number;
  ~FakeSession() = default;
};

class FakeGroupSessionMgr final
    : public ComObject<FakeGroupSessionMgr, SingleThreadCount, IGroupSessionMgr, testing_stubs::ServedComponent> {
 public:
  // Each call makes a new object, so two sessions of one group differ as pointers and are matched
  // by kind and number instead. Detach hands the reference to the caller, who must release it.
  HRESULT GetSession(DWORD group, ISession** session) override {
    if (!session) return E_POINTER;
    *session = ComPtr<ISession>(FakeSession::Make(BYTE(1), group).get()).Detach();
    return S_OK;
  }
  HRESULT RemoveSession(DWORD) override { return S_OK; }

 private:
  ~FakeGroupSessionMgr() = default;
};

class FakeDiscussSessionMgr final
    : public ComObject<FakeDiscussSessionMgr, SingleThreadCount, IDiscussSessionMgr, sessionaccess::IDiscussMsgReceiver,
                       testing_stubs::ServedComponent> {
 public:
  HRESULT GetSession(DWORD discussion, ISession** session) override {
    if (!session) return E_POINTER;
    *session = ComPtr<ISession>(FakeSession::Make(BYTE(2), discussion).get()).Detach();
    return S_OK;
  }
  HRESULT OnDiscussMsg(WORD, IBaseData*) override { return E_NOTIMPL; }
  // Reports FALSE although the object is new, so callers take the path for a session that already
  // existed. A null session pointer is accepted here, while GetSession refuses it.
  HRESULT GetOrCreateSession(DWORD discussion, BOOL* created, ISession** session) override {
    if (created) *created = FALSE;
    return session ? GetSession(discussion, session) : S_OK;
  }
  HRESULT RemoveSession(DWORD discussion) override {
    FileWorld().removedDiscussSessions.push_back(discussion);
    return S_OK;
  }

 private:
  ~FakeDiscussSessionMgr() = default;
};

using ComModule::CreateServed;

// A class can be created through DllGetClassObject only if it has a row here.
const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeTicketMgr, u"FakeTicketMgr", CreateServed<FakeTicketMgr>},
    {&CLSID_FakeServerListMgr, u"FakeServerListMgr", CreateServed<FakeServerListMgr>},
    {&CLSID_FakeGroupSessionMgr, u"FakeGroupSessionMgr", CreateServed<FakeGroupSessionMgr>},
    {&CLSID_FakeDiscussSessionMgr, u"FakeDiscussSessionMgr", CreateServed<FakeDiscussSessionMgr>},
};

}  // namespace
}  // namespace testing_filesrv

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(testing_filesrv::kClasses, clsid, riid, object);
}

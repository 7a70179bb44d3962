// Stand-ins for the services the frame's flows and helpers call. Each records its calls in a
// shared journal; a FakeServices object answers the look-ups of a module environment.
#pragma once

#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "frame/module_services.h"
#include "interfaces/chat_session.h"
#include "interfaces/custom_head.h"
#include "interfaces/group_finger.h"
#include "interfaces/hot_keys.h"
#include "interfaces/im_center.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/storage_registry.h"
#include "interfaces/sundrix.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/task_scheduler.h"
#include "interfaces/timer_sink.h"
#include "interfaces/tray.h"
#include "service_stubs.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_im_center.h"
#include "testing/stubs/fake_tray.h"
#include "testing/stubs/self_stock_stubs.h"
#include "testing/stubs/stock_stubs.h"

namespace frame_fakes {

using namespace Qt::StringLiterals;
using Journal = QStringList;

// The services a test puts in front of the flows, by interface identifier, and the module
// environment over them.
class FakeServices : public sundrix_test::ServiceTable {
 public:
  // Both ways of finding a service, lookUp and query, answer from the same table, so a test adds a
  // service once. Functions left unset here, such as postQuit, are for the test to fill in.
  sundrix::ModuleEnvironment environment(DWORD selfUin = 10000) const {
    sundrix::ModuleEnvironment environment;
    environment.lookUp = source();
    environment.query = source();
    environment.selfUin = [selfUin] { return selfUin; };
    // The function holds a pointer to this object and reads relations at each call. Entries added
    // later are therefore seen, and the FakeServices object must outlive the environment. A uin
    // without an entry has relation 0.
    environment.relationType = [this](DWORD uin) {
      const auto it = relations.find(uin);
      return it == relations.end() ? DWORD(0) : it->second;
    };
    return environment;
  }

  std::map<DWORD, DWORD> relations;
};

// Records the tasks handed to it; the test fires them.
class FakeScheduler final : public ComObject<FakeScheduler, SingleThreadCount, IIMTaskScheduler> {
 public:
  // The smart pointer holds a reference, so the sink stays alive until the task is dropped from
  // the list.
  struct Task {
    ComPtr<ITimerSink> sink;
    UINT id;
    LONG delay;
  };
  // Nothing is scheduled and the delay is only noted. With a failure set in answer the call
  // returns it and keeps no task, which lets a test play a scheduler that refuses.
  HRESULT AddTask(ITimerSink* sink, UINT id, LONG delay) override {
    if (FAILED(answer)) return answer;
    tasks.push_back({sink, id, delay});
    return S_OK;
  }
  HRESULT RemoveTask(ITimerSink*, UINT) override { return E_NOTIMPL; }
  std::vector<Task> tasks;
  HRESULT answer = S_OK;  // what AddTask answers; a failure keeps no task
 private:
  // The private destructor rules out objects on the stack and a plain delete; the reference count
  // ends the object's life.
  ~FakeScheduler() = default;
};

using testing_stubs::FakeHomedeck;

// The shared tray, writing its icon removals to the journal.
inline ComPtr<testing_stubs::FakeTray> JournaledTray(Journal* journal) {
  auto tray = testing_stubs::FakeTray::Make();
  // The function keeps the plain journal pointer, so the journal must outlive the tray.
  tray->onRemove = [journal] { journal->append(u"tray.RemoveTrayIcon"_s); };
  return tray;
}

// The shared IM centre, writing its sign-outs to the journal.
inline ComPtr<testing_stubs::FakeImCenter> JournaledCentre(Journal* journal) {
  auto centre = testing_stubs::FakeImCenter::Make();
  // The reason goes into the entry, so a test can tell one sign-out from another; the ordered exit
  // is expected to leave "centre.Logout(8)".
  centre->onLogout = [journal](WORD reason) { journal->append(u"centre.Logout(%1)"_s.arg(reason)); };
  return centre;
}

// Only SaveAllDomains succeeds and is recorded. The other calls answer E_NOTIMPL and leave their
// out pointers untouched.
class FakeRegistry final : public ComObject<FakeRegistry, SingleThreadCount, IIMRegistry> {
 public:
  // The journal belongs to the test and is neither copied nor freed here, as in the other fakes
  // built on a journal pointer, so it has to outlive the object.
  explicit FakeRegistry(Journal* journal) : m_journal(journal) {}
  HRESULT SetAllUserPath(BSTR) override { return E_NOTIMPL; }
  HRESULT SetCurrentUserPath(BSTR) override { return E_NOTIMPL; }
  HRESULT RegisterDomain(BSTR, LONG, LONG, IIMRegistryKey**) override { return E_NOTIMPL; }
  HRESULT RegisterDomainEx(BSTR, LONG, LONG, BOOL, IIMRegistryKey**) override { return E_NOTIMPL; }
  HRESULT ReservedOperation(BSTR, LONG, LONG, IUnknown*) override { return E_NOTIMPL; }
  HRESULT OpenDomain(BSTR, IIMRegistryKey**) override { return E_NOTIMPL; }
  HRESULT SetDomain(BSTR, LONG, IBaseData*) override { return E_NOTIMPL; }
  HRESULT CloseDomain(BSTR) override { return E_NOTIMPL; }
  HRESULT SaveAllDomains() override {
    m_journal->append(u"registry.SaveAllDomains"_s);
    return S_OK;
  }

 private:
  Journal* m_journal;
  ~FakeRegistry() = default;
};

// A stock centre whose state is set by hand: a login is recorded but does not bring it online, and
// the sink passed in gets no call.
class FakeStockCentre final : public ComObject<FakeStockCentre, SingleThreadCount, testing_stubs::StockCenterStub> {
 public:
  explicit FakeStockCentre(Journal* journal) : m_journal(journal) {}
  HRESULT Login(ISinkHelper*) override {
    m_journal->append(u"stock.Login"_s);
    return S_OK;
  }
  BOOL IsLoginIdle() override { return TRUE; }
  BOOL IsStockOffline() override { return offline; }
  BOOL IsInitDone() override { return initDone; }

  // The defaults describe a centre that is initialised, idle and offline. A test that wants quotes
  // has to clear this flag, and one that wants an unready centre clears initDone.
  BOOL offline = TRUE;
  BOOL initDone = TRUE;

 private:
  Journal* m_journal;
  ~FakeStockCentre() = default;
};

// Both updates are only recorded and report success at once, with no list changed and nothing sent
// to the object passed in.
class FakeSelfStocks final : public ComObject<FakeSelfStocks, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  explicit FakeSelfStocks(Journal* journal) : m_journal(journal) {}
  HRESULT UpdateSelfStockList(IUnknown*) override {
    m_journal->append(u"stocks.UpdateSelfStockList"_s);
    return S_OK;
  }
  // The folders too: without them every own-stock change is refused as pending.
  HRESULT UpdateAllSelfStock(IUnknown*) override {
    m_journal->append(u"stocks.UpdateAllSelfStock"_s);
    return S_OK;
  }

 private:
  Journal* m_journal;
  ~FakeSelfStocks() = default;
};

// Registering is recorded and succeeds, whereas reading or setting a single hot key fails and
// leaves the out values unwritten.
class FakeHotKeys final : public ComObject<FakeHotKeys, SingleThreadCount, DispatchStub<IHotKeyMgr>> {
 public:
  explicit FakeHotKeys(Journal* journal) : m_journal(journal) {}
  HRESULT RegisterHotKeys() override {
    m_journal->append(u"hotkeys.RegisterHotKeys"_s);
    return S_OK;
  }
  HRESULT GetHotKey(BSTR, BOOL*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetHotKey(BSTR, BOOL, DWORD, DWORD) override { return E_NOTIMPL; }

 private:
  Journal* m_journal;
  ~FakeHotKeys() = default;
};

// The own-stock ranking: a list of stock data objects ("strStockCode" = "S<index>").
class FakeRanking final : public ComObject<FakeRanking, SingleThreadCount, ISelfStkRank> {
 public:
  explicit FakeRanking(Journal* journal) : m_journal(journal) {}
  // Each call builds a new list, so earlier entries are gone. With a count of 0 the list exists
  // but is empty, which is a different case from a ranking that was never filled.
  void fill(int count) {
    list.reset();
    if (!BaseData::CreateArray(list.Put())) return;
    for (int i = 0; i < count; ++i) {
      ComPtr<IBaseData> stock;
      // The array creates the element within itself and hands it back, so setting the code
      // afterwards fills the stored entry.
      list->CreateData(stock.Put());
      stock->SetStr(u"strStockCode", BaseData::Wide(u"S%1"_s.arg(i)));
    }
  }
  // Only type 1 has a ranking; other types and a list never filled give the error. An empty list
  // is still a success. The caller receives a reference of its own, made by copying the pointer
  // and detaching the copy, so list stays valid here.
  HRESULT GetSelfStkRank(DWORD type, IBaseArray** out) override {
    if (type != 1 || !list) return HResult(0x80070490);
    *out = ComPtr<IBaseArray>(list).Detach();
    return S_OK;
  }
  // The request is recorded with its type and the list stays as it is; a test that wants other
  // entries calls fill.
  HRESULT UpdateSelfStkRank(DWORD type, IUnknown*) override {
    m_journal->append(u"ranking.UpdateSelfStkRank(%1)"_s.arg(type));
    return S_OK;
  }
  HRESULT CancelSelfStkRank(DWORD, IUnknown*) override { return S_OK; }
  ComPtr<IBaseArray> list;

 private:
  Journal* m_journal;
  ~FakeRanking() = default;
};

// Records which head updates were asked for. None of the sinks is told of a result, so code that
// waits for an answer will not get one from here.
class FakeCustomHeads final : public ComObject<FakeCustomHeads, SingleThreadCount, ICustomHeadMgr> {
 public:
  explicit FakeCustomHeads(Journal* journal) : m_journal(journal) {}
  HRESULT GetCustomHeadInfo(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT UpdateSelfHead(BOOL force, IKeyedSinkBase*) override {
    // The flag is written as a number, so a forced update reads "heads.UpdateSelfHead(1)" and an
    // ordinary one ends in 0.
    m_journal->append(u"heads.UpdateSelfHead(%1)"_s.arg(force));
    return S_OK;
  }
  HRESULT CancelSelfHead(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UpdateAllHeads(ISinkHelper*) override {
    m_journal->append(u"heads.UpdateAllHeads"_s);
    return S_OK;
  }
  HRESULT CancelAllHeads(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateHead(DWORD, BOOL, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelHead(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UpdateHeadsOfList(IBaseArray*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelHeadsOfList(IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  Journal* m_journal;
  ~FakeCustomHeads() = default;
};

}  // namespace frame_fakes

// The user's info storage ("UserDataRoot:private.db") and the stock reference storage
// ("stkrefdata.db" beside the all-user registry database).
#pragma once

#include "common/timer.h"
#include "info/info_domains.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

// What both storages share: aspects served from their domains, and a commit cycle that starts
// with the service and ends, committing everything, with its stop.
template <typename Storage, typename Interface>
class CInfoStorageBase : public ComObject<Storage, AtomicCount, DispatchStub<IIMObject>, Interface> {
 public:
  HRESULT OnStart() override {
    m_domains.StartCycle();
    return S_OK;
  }
  HRESULT OnStop() override {
    (void)Timer::KillTimer(m_timerSink.get(), 0);
    m_domains.CommitAllAndRelease();
    return S_OK;
  }
  HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) override {
    return m_domains.GetAspect(domain, aspect, out);
  }
  void OnTimer(UINT id) { m_domains.OnTimer(id); }

 protected:
  CInfoStorageBase() : m_timerSink(CInfoTimerSink<CInfoStorageBase>::Make(this)), m_domains(m_timerSink.get()) {}
  ~CInfoStorageBase() override { m_timerSink->Detach(); }

  ComPtr<CInfoTimerSink<CInfoStorageBase>> m_timerSink;
  InfoDomains m_domains;
};

class ZV_TEST_API CIMInfoStorage : public CInfoStorageBase<CIMInfoStorage, IIMInfoStorage> {
 public:
  static constexpr CLSID clsid = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;

  HRESULT Init(DWORD uin, DWORD reserved) override;

 private:
  friend ComObject;
  CIMInfoStorage() = default;
  ~CIMInfoStorage() override = default;

  // The user number of the accepted Init; 0 while none was.
  DWORD m_initialisedUin = 0;
  // That user's database file as a plain path, for the final commit when the user changes.
  QString m_boundFile;
};

class ZV_TEST_API CStkInfoStorage : public CInfoStorageBase<CStkInfoStorage, IStkInfoStorage> {
 public:
  static constexpr CLSID clsid = "{A1B3D5F2-6C4E-4F8A-9B2D-7E5C3A1F0D92}"_guid;

  HRESULT Init() override;

 private:
  friend ComObject;
  CStkInfoStorage() = default;
  ~CStkInfoStorage() override = default;
};

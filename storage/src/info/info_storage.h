// The user's info storage ("UserDataRoot:private.db") and the stock reference storage
// ("stkrefdata.db" beside the all-user registry database).
#pragma once

#include "info/info_domains.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

class ZV_TEST_API CIMInfoStorage
    : public ComObject<CIMInfoStorage, AtomicCount, DispatchStub<IIMObject>, IIMInfoStorage> {
 public:
  static constexpr CLSID clsid = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT Init(DWORD uin, DWORD reserved) override;
  HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) override;
  void OnTimer(UINT id) { m_domains.OnTimer(id); }

 private:
  friend ComObject;
  CIMInfoStorage();
  ~CIMInfoStorage() override;

  ComPtr<CInfoTimerSink<CIMInfoStorage>> m_timerSink;
  InfoDomains m_domains;
  // The user number of the accepted Init; 0 while none was.
  DWORD m_initialisedUin = 0;
  // That user's database file as a plain path, for the final commit when the user changes.
  QString m_boundFile;
};

class ZV_TEST_API CStkInfoStorage
    : public ComObject<CStkInfoStorage, AtomicCount, DispatchStub<IIMObject>, IStkInfoStorage> {
 public:
  static constexpr CLSID clsid = "{A1B3D5F2-6C4E-4F8A-9B2D-7E5C3A1F0D92}"_guid;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT Init() override;
  HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) override;
  void OnTimer(UINT id) { m_domains.OnTimer(id); }

 private:
  friend ComObject;
  CStkInfoStorage();
  ~CStkInfoStorage() override;

  ComPtr<CInfoTimerSink<CStkInfoStorage>> m_timerSink;
  InfoDomains m_domains;
};

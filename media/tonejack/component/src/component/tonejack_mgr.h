// The lecture room's MP3 component over the process-wide player of Tunebox. Its flags only
// mirror the starts and stops made through it.
#pragma once

#include <atomic>

#include "interfaces/platform_core.h"
#include "interfaces/tonejack.h"

inline constexpr CLSID CLSID_CTonejackMgr = "{567518E8-8AEF-4F23-BDD2-28858E7539C3}"_guid;

class ZV_TEST_API CTonejackMgr : public ComObject<CTonejackMgr, AtomicCount, ITonejackMgr, DispatchStub<IIMComponent>> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;
  // ITonejackMgr
  HRESULT AddMp3Data(const BYTE* data, DWORD length) override;
  HRESULT AddMp3File(IBaseArray* files, LONG playLocal, LONG keepPlayed) override;
  HRESULT StartFilePlay(HWND__* owner) override;
  HRESULT StopFilePlay() override;
  BOOL IsFilePlayStopped() override;
  HRESULT Start(LONG owner) override;
  HRESULT Stop() override;
  BOOL IsStopped() override;
  // IIMComponent: nothing to start or stop, no extension.
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 protected:
  CTonejackMgr();
  ~CTonejackMgr() override;

 private:
  friend class ComObject<CTonejackMgr, AtomicCount, ITonejackMgr, DispatchStub<IIMComponent>>;

  std::atomic<bool> m_filePlay{false};
  std::atomic<bool> m_streamPlay{false};
};

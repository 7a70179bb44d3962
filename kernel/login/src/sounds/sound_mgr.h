// The event sound service. Settings are read and written through the registry on every call;
// the only state of its own is the media device it opened last.
#pragma once

#include <QString>

#include "interfaces/platform_core.h"
#include "interfaces/sound_mgr.h"
#include "port/visibility.h"
#include "services/service_source.h"

struct IIMRegistryKey;

namespace kernel {

class ZV_TEST_API CSoundMgr final
    : public ComObject<CSoundMgr, SingleThreadCount, ISoundMgr, IdleIMObject, IProvideClassInfo> {
 public:
  CSoundMgr() = default;

  HRESULT GetEnableSound(BOOL* enabled) override;
  HRESULT SetEnableSound(BOOL enabled) override;
  HRESULT GetSoundFile(BSTR event, BSTR* file) override;
  HRESULT SetSoundFile(BSTR event, BSTR file) override;
  HRESULT Play(BSTR event, BOOL loop, BOOL stop, BOOL useMci) override;

  HRESULT GetClassInfo(ITypeInfo** info) override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 private:
  ~CSoundMgr() override;

  // The key "Sound", created with its defaults when it is missing; null without a registry.
  ComPtr<IIMRegistryKey> SoundKey() const;
  void StopAll();

  DWORD m_mciDevice = 0;
  ServiceSource m_services = PlatformService;
};

// The parent of the program's folder, with a trailing slash: the default sound files lie in
// its "Skin/Sound/".
ZV_TEST_API QString InstallationFolder();

}  // namespace kernel

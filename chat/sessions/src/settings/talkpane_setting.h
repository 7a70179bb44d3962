// The chat settings service: the chat windows' options kept in the local registry key
// "Talkpane" of the domain "Talkpane_Setting". Every call opens the key, reads or writes and
// lets it go; the component keeps no values of its own.
#pragma once

#include <functional>

#include <QString>

#include "interfaces/platform_core.h"
#include "interfaces/talkpane_setting.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IIMRegistryKey;

namespace talkpane {

inline constexpr CLSID CLSID_CTalkpaneSetting = "{8A961375-6EDE-4A48-8F08-072B61EDBEA4}"_guid;

// A component of the core: it answers IIMObject, and starting and stopping do nothing.
class ZV_TEST_API CTalkpaneSetting
    : public ComObject<CTalkpaneSetting, SingleThreadCount, ITalkpaneSetting, IdleIMObject> {
 public:
  // The own Uin is the signed-in user's; the registry is the one `services` finds.
  CTalkpaneSetting();
  explicit CTalkpaneSetting(std::function<DWORD()> selfUin, ServiceSource services = PlatformService);

  HRESULT GetSendMsgByEnter(BOOL* on) override;
  HRESULT SetSendMsgByEnter(BOOL on) override;
  HRESULT GetCloseAfterSend(BOOL* on) override;
  HRESULT SetCloseAfterSend(BOOL on) override;
  HRESULT GetFramePosition(DWORD uin, RECT* rect) override;
  HRESULT SetFramePosition(DWORD uin, RECT rect) override;
  HRESULT GetCharFormat(DWORD uin, CHARFORMAT2W* format) override;
  HRESULT SetCharFormat(DWORD uin, const CHARFORMAT2W& format) override;
  HRESULT GetSendFileCfg(DWORD uin, BOOL* save, DWORD* degree, BSTR* folder) override;
  HRESULT SetSendFileCfg(DWORD uin, BOOL save, DWORD degree, BSTR folder) override;
  HRESULT SetSafeDegree(DWORD degree) override;
  HRESULT GetSafeDegree(DWORD* degree) override;
  HRESULT GetRecvFilePath(BSTR* folder) override;
  HRESULT SetRecvFilePath(BSTR folder) override;
  HRESULT GetShieldBuddy(DWORD uin, IBaseArray** entries) override;
  HRESULT AddShieldBuddy(DWORD uin, IBaseData* entry) override;
  HRESULT GetTempBlackList(DWORD uin, IBaseArray** list) override;
  HRESULT SetTempBlackList(DWORD uin, IBaseArray* list) override;
  HRESULT IsInTempBlackList(DWORD tempId, BOOL* found, LONG* index) override;
  HRESULT GetAutoShow(BOOL* on) override;
  HRESULT SetAutoShow(BOOL on) override;
  HRESULT GetShowSidebar(BOOL* on) override;
  HRESULT SetShowSidebar(BOOL on) override;
  HRESULT GetFaceCfg(BOOL* on) override;
  HRESULT SetFaceCfg(BOOL on) override;

  // The folder received files go to when the user has chosen none.
  static QString DefaultRecvFolder();

 protected:
  ~CTalkpaneSetting() override = default;

 private:
  // The first record of `uin` in the key's array `array`; null when there is none.
  ComPtr<IBaseData> FindRecord(IIMRegistryKey* key, const char16_t* array, DWORD uin);
  // A new record of `uin` at the end of the key's array `array`; null when it cannot be made.
  ComPtr<IBaseData> AppendRecord(IIMRegistryKey* key, const char16_t* array, DWORD uin);
  HRESULT GetBool(const char16_t* name, BOOL preset, BOOL* on);
  HRESULT SetBool(const char16_t* name, BOOL on);

  std::function<DWORD()> m_selfUin;
  ServiceSource m_services;
};

}  // namespace talkpane

// The settings service of the main window and the preferences the modules share, kept in the
// all-user registry key "Homedeck" of the domain "Homedeck_Setting". Every call opens the
// key, reads or writes, and lets it go; the component keeps no values of its own.
#pragma once

#include <QString>

#include "interfaces/homedeck_setting.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "settings/setting_environment.h"

struct IIMRegistryKey;

namespace homedeck {

inline constexpr CLSID CLSID_CHomedeckSetting = "{21F13C47-E7D3-448F-A33B-302779422AF7}"_guid;

class ZV_TEST_API CHomedeckSetting final
    : public ComObject<CHomedeckSetting, SingleThreadCount, DispatchStub<IHomedeckSetting>, IdleIMObject,
                       IProvideClassInfo> {
 public:
  CHomedeckSetting();
  explicit CHomedeckSetting(SettingEnvironment environment);

  // Also answers IDispatch, with the settings interface.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT GetAutoStart(BOOL* on) override;
  // Without the launcher beside the program, tells the user so and fails.
  HRESULT SetAutoStart(BOOL on) override;
  HRESULT GetTopMost(BOOL* on) override;
  HRESULT SetTopMost(BOOL on) override;
  HRESULT GetAutoHide(BOOL* on) override;
  HRESULT SetAutoHide(BOOL on) override;
  // S_OK when the choice is stored, E_BD_NOTFOUND (with TRUE) while the user never made it.
  HRESULT GetNoExit(BOOL* on) override;
  HRESULT SetNoExit(BOOL on) override;
  HRESULT GetWindowPos(BSTR account, RECT* rect) override;
  HRESULT SetWindowPos(BSTR account, int left, int top, int right, int bottom) override;
  HRESULT GetSoundConfig(DWORD uin, IBaseData* config) override;
  HRESULT SetSoundConfig(DWORD uin, IBaseData* config) override;
  HRESULT PlaySoundFile(BSTR file, BOOL loop, BOOL stop, BOOL media) override;
  HRESULT GetStatusConfig(DWORD uin, BOOL* on, DWORD* minutes, BYTE* status, BOOL* switchBack) override;
  HRESULT SetStatusConfig(DWORD uin, BOOL on, DWORD minutes, BYTE status, BOOL switchBack) override;
  HRESULT GetUpdateMode(DWORD uin, BYTE* mode) override;
  HRESULT SetUpdateMode(DWORD uin, BYTE mode) override;
  HRESULT GetAgentConfig(IBaseData** config) override;
  HRESULT SetAgentConfig(IBaseData* config) override;
  HRESULT GetBuddyConfig(DWORD uin, IBaseData** config) override;
  HRESULT SetBuddyConfig(DWORD uin, IBaseData* config) override;
  HRESULT GetContactHeadMode(DWORD* mode) override;
  HRESULT SetContactHeadMode(DWORD mode) override;
  HRESULT IsPutOut(DWORD uin, BOOL* out) override;
  HRESULT IsShielded(DWORD uin, DWORD group, BOOL* shielded) override;
  HRESULT GetPutOutList(IBaseArray** list) override;
  HRESULT SetPutOutList(IBaseArray* list) override;
  HRESULT SetShieldList(DWORD group, IBaseArray* list) override;
  HRESULT GetShieldList(DWORD group, IBaseArray** list) override;
  HRESULT GetShieldCount(DWORD group, int* count) override;
  HRESULT GetVideoConfig(IBaseData** config) override;
  HRESULT SetVideoConfig(IBaseData* config) override;
  HRESULT GetVideoWindowSize(DWORD* size) override;
  HRESULT SetVideoWindowSize(DWORD size) override;
  HRESULT GetMicrophoneSize(DWORD* size) override;
  HRESULT SetMicrophoneSize(DWORD size) override;
  HRESULT GetSpeakerSize(DWORD* size) override;
  HRESULT SetSpeakerSize(DWORD size) override;
  HRESULT GetNetOperatorsType(BYTE* type) override;
  HRESULT SetNetOperatorsType(BYTE type) override;
  HRESULT GetGiftXmlFileVersion(DWORD* version) override;
  HRESULT SetGiftXmlFileVersion(DWORD version) override;
  // *url holds the caller's text (or null); it is replaced only when a value is stored.
  HRESULT GetPresentGiftUrl(BSTR* url) override;
  HRESULT SetPresentGiftUrl(BSTR url) override;
  HRESULT GetGroupBoxUrl(BSTR* url) override;
  HRESULT SetGroupBoxUrl(BSTR url) override;

  HRESULT GetClassInfo(ITypeInfo** info) override;

 private:
  ~CHomedeckSetting() override;

  // The key "Homedeck"; null when the registry or the key cannot be had.
  ComPtr<IIMRegistryKey> Key();
  DWORD SelfUin() const;
  // The record of `uin` in the key's record array `name`. With `defaults`, a missing record is
  // made ("dwUin" first, then what `defaults` writes) and appended; without, null.
  ComPtr<IBaseData> UserRecord(IIMRegistryKey* key, const char16_t* name, DWORD uin,
                               void (*defaults)(IBaseData*) = nullptr);
  // The group's entry in the signed-in user's shield lists, or null.
  ComPtr<IBaseData> ShieldGroup(DWORD group);

  // A plain value: the output gets `fallback` first, then the stored value when there is one.
  template <typename Value>
  HRESULT GetPlain(const char16_t* name, Value fallback, Value* value, HRESULT (IIMRegistryKey::*read)(BSTR, Value*));
  HRESULT GetBool(const char16_t* name, BOOL fallback, BOOL* value);
  HRESULT GetByte(const char16_t* name, BYTE fallback, BYTE* value);
  HRESULT GetDword(const char16_t* name, DWORD fallback, DWORD* value);
  HRESULT GetString(const char16_t* name, BSTR* value);
  // The volume getters: the default is stored when the value is missing.
  HRESULT GetVolume(const char16_t* name, DWORD fallback, DWORD* value);
  HRESULT SetBool(const char16_t* name, BOOL value);
  HRESULT SetByte(const char16_t* name, BYTE value);
  HRESULT SetDword(const char16_t* name, DWORD value);
  HRESULT SetString(const char16_t* name, BSTR value);

  void StopSounds();

  SettingEnvironment m_env;
  DWORD m_mediaDevice = 0;
  bool m_storeSecured = false;
};

}  // namespace homedeck

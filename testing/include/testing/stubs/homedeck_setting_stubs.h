// A base for test stand-ins of the main window's settings: every operation answers E_NOTIMPL,
// so a stand-in overrides only the settings its test watches and still fills the whole table
// that real callers reach.
#pragma once

#include "interfaces/homedeck_setting.h"

namespace testing_stubs {

class HomedeckSettingStub : public DispatchStub<IHomedeckSetting> {
 public:
  HRESULT GetAutoStart(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetAutoStart(BOOL) override { return E_NOTIMPL; }
  HRESULT GetTopMost(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetTopMost(BOOL) override { return E_NOTIMPL; }
  HRESULT GetAutoHide(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetAutoHide(BOOL) override { return E_NOTIMPL; }
  HRESULT GetNoExit(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetNoExit(BOOL) override { return E_NOTIMPL; }
  // The RECT keeps whatever the caller put in it, so a default position set beforehand survives
  // the failed call.
  HRESULT GetWindowPos(BSTR, RECT*) override { return E_NOTIMPL; }
  HRESULT SetWindowPos(BSTR, int, int, int, int) override { return E_NOTIMPL; }
  HRESULT GetSoundConfig(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT SetSoundConfig(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT PlaySoundFile(BSTR, BOOL, BOOL, BOOL) override { return E_NOTIMPL; }
  HRESULT GetStatusConfig(DWORD, BOOL*, DWORD*, BYTE*, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetStatusConfig(DWORD, BOOL, DWORD, BYTE, BOOL) override { return E_NOTIMPL; }
  HRESULT GetUpdateMode(DWORD, BYTE*) override { return E_NOTIMPL; }
  HRESULT SetUpdateMode(DWORD, BYTE) override { return E_NOTIMPL; }
  // The pointer is not set to null here; a caller that tests the pointer instead of the result
  // must have cleared it first.
  HRESULT GetAgentConfig(IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetAgentConfig(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetBuddyConfig(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetBuddyConfig(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetContactHeadMode(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetContactHeadMode(DWORD) override { return E_NOTIMPL; }
  // The answer belongs in the BOOL, not in the return value: E_NOTIMPL is nonzero, so code that
  // used the result as a truth value would take it as yes.
  HRESULT IsPutOut(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT IsShielded(DWORD, DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetPutOutList(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT SetPutOutList(IBaseArray*) override { return E_NOTIMPL; }
  // The setter stands before the getter here without effect on the table: an override takes the
  // slot its base declares, whatever the order in this class.
  HRESULT SetShieldList(DWORD, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetShieldList(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetShieldCount(DWORD, int*) override { return E_NOTIMPL; }
  HRESULT GetVideoConfig(IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetVideoConfig(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetVideoWindowSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetVideoWindowSize(DWORD) override { return E_NOTIMPL; }
  HRESULT GetMicrophoneSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetMicrophoneSize(DWORD) override { return E_NOTIMPL; }
  HRESULT GetSpeakerSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetSpeakerSize(DWORD) override { return E_NOTIMPL; }
  HRESULT GetNetOperatorsType(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetNetOperatorsType(BYTE) override { return E_NOTIMPL; }
  HRESULT GetGiftXmlFileVersion(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetGiftXmlFileVersion(DWORD) override { return E_NOTIMPL; }
  HRESULT GetPresentGiftUrl(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetPresentGiftUrl(BSTR) override { return E_NOTIMPL; }
  HRESULT GetGroupBoxUrl(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetGroupBoxUrl(BSTR) override { return E_NOTIMPL; }

 protected:
  ~HomedeckSettingStub() = default;
};

}  // namespace testing_stubs

// The main window's settings as tests watch them: the switches, the sound record, the put-out
// list and the shielded senders are set by the test; the close choice, window positions and
// sounds played are recorded. Every other setting answers E_NOTIMPL.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

#include "shared/base_data.h"
#include "testing/stubs/homedeck_setting_stubs.h"

namespace testing_stubs {

class FakeHomedeckSetting final : public ComObject<FakeHomedeckSetting, SingleThreadCount, HomedeckSettingStub> {
 public:
  FakeHomedeckSetting() { (void)BaseData::CreateData(sound.Put()); }

  BOOL topMost = FALSE;
  BOOL autoHide = FALSE;
  std::optional<BOOL> noExit;  // the remembered close choice, when one is stored
  std::vector<BOOL> noExitWrites;
  std::vector<std::pair<QString, CRect>> positions;  // by account ("(null)" for none)
  ComPtr<IBaseData> sound;                           // copied out by GetSoundConfig
  std::vector<DWORD> soundUins;                      // whose sound record was asked for
  std::vector<QString> played;  // files played; a play with any flag adds "(unexpected flags)" first
  std::set<DWORD> putOut;
  std::map<DWORD, std::set<DWORD>> shielded;  // group → Uins

  HRESULT GetTopMost(BOOL* on) override {
    *on = topMost;
    return S_OK;
  }
  HRESULT GetAutoHide(BOOL* on) override {
    *on = autoHide;
    return S_OK;
  }
  HRESULT GetNoExit(BOOL* on) override {
    if (!noExit) return E_FAIL;
    *on = *noExit;
    return S_OK;
  }
  HRESULT SetNoExit(BOOL on) override {
    noExitWrites.push_back(on);
    noExit = on;
    return S_OK;
  }
  HRESULT SetWindowPos(BSTR account, int left, int top, int right, int bottom) override {
    positions.emplace_back(account ? QString::fromUtf16(account) : QStringLiteral("(null)"),
                           CRect(left, top, right, bottom));
    return S_OK;
  }
  HRESULT GetSoundConfig(DWORD uin, IBaseData* config) override {
    soundUins.push_back(uin);
    return sound->CopyTo(config);
  }
  HRESULT PlaySoundFile(BSTR file, BOOL loop, BOOL stop, BOOL media) override {
    if (loop || stop || media) played.push_back(QStringLiteral("(unexpected flags)"));
    played.push_back(QString::fromUtf16(file));
    return S_OK;
  }
  HRESULT IsPutOut(DWORD uin, BOOL* out) override {
    *out = putOut.count(uin) ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT IsShielded(DWORD uin, DWORD group, BOOL* out) override {
    *out = shielded[group].count(uin) ? TRUE : FALSE;
    return S_OK;
  }

 private:
  ~FakeHomedeckSetting() = default;
};

}  // namespace testing_stubs

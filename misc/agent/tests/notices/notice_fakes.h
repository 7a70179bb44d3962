// Stand-ins for the services the notices call (main window, its settings, tray, message
// chains, gifts, pop-up tips) and a service table that hands them to the classes under test.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "../frame/service_stubs.h"
#include "frame/module_services.h"
#include "interfaces/chat_session.h"
#include "interfaces/gift_mgr.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "interfaces/notices.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_chains.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_homedeck_setting.h"
#include "testing/stubs/fake_pop_tips.h"
#include "testing/stubs/fake_tray.h"

namespace notices_test {

using namespace Qt::StringLiterals;
using sundrix_test::NewData;
using sundrix_test::ServiceTable;
using sundrix_test::Str;

// The user signed in to the platform core the notices are tested with.
inline constexpr DWORD kSelf = 10000;

using testing_stubs::FakeHomedeck;

using testing_stubs::FakeHomedeckSetting;

// The main window's settings with a stored "SoundCfg": the files of the three sounds.
inline ComPtr<FakeHomedeckSetting> SoundSettings() {
  // Sounds start out enabled, so a test that wants silence has to set bCloseAll itself, as the
  // sound table does row by row.
  auto settings = FakeHomedeckSetting::Make();
  (void)settings->sound->SetBool(u"bCloseAll", FALSE);
  (void)settings->sound->SetStr(u"bsBuddyMsgFile", u"Sound\\msg.wav");
  (void)settings->sound->SetStr(u"bsSysMsgFile", u"Sound\\system.wav");
  (void)settings->sound->SetStr(u"bsBuddyLoginFile", u"Sound\\online.wav");
  return settings;
}

using testing_stubs::FakeTray;

using testing_stubs::FakeChains;

// Gift names by id (spare records answer for ids the catalogue lacks) and two page addresses.
class FakeGifts final : public ComObject<FakeGifts, SingleThreadCount, IGiftMgr> {
 public:
  // Empty until a test fills it, and so is the spare map. Without entries, both lookups fail with
  // E_FAIL.
  std::map<DWORD, QString> catalogue;
  std::map<DWORD, QString> spare;
  QString detailUrl = u"https://gifts.example/detail"_s;
  QString depositUrl = u"https://gifts.example/deposit"_s;

  // The methods that return E_NOTIMPL record nothing and leave their output arguments untouched,
  // so a caller must not read an output after such a result.
  HRESULT PresentGifts(DWORD, DWORD, DWORD, DWORD, WORD, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateZVMoney(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetZVMoney(DWORD*) override { return E_NOTIMPL; }
  HRESULT UpdateGiftsInfo(ISinkHelper*, BOOL) override { return E_NOTIMPL; }
  HRESULT UpdateGiftConfigFileUrl(DWORD, ISinkHelper*) override { return E_NOTIMPL; }
  // Searches the catalogue only. With gift 6 present just in the spare map this returns E_FAIL,
  // and the caller has to ask GetSpareGiftInfo itself.
  HRESULT GetGiftInfo(DWORD id, IBaseData** out) override { return record(catalogue, id, out); }
  HRESULT GetSpareGiftInfo(DWORD id, IBaseData** out) override { return record(spare, id, out); }
  HRESULT GetDownloadUrl(DWORD, BSTR*) override { return E_NOTIMPL; }
  HRESULT UpdateGiftBoxUrl(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UpdateGiftDetailUrl(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UpdateDepositUrl(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UpdateWithdrawUrl(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT GetGiftBoxUrl(QString*) override { return E_NOTIMPL; }
  // Succeeds whatever the maps hold. The output pointer must be valid, since it is written without
  // a check.
  HRESULT GetGiftDetailUrl(QString* out) override {
    *out = detailUrl;
    return S_OK;
  }
  HRESULT GetDepositUrl(QString* out) override {
    *out = depositUrl;
    return S_OK;
  }
  HRESULT GetWithdrawUrl(QString*) override { return E_NOTIMPL; }

 private:
  // Shared by both lookups. An unknown id returns E_FAIL and leaves the output as it was; a hit
  // builds a new data object, so changes a caller makes to it do not reach the map.
  static HRESULT record(const std::map<DWORD, QString>& names, DWORD id, IBaseData** out) {
    const auto it = names.find(id);
    if (it == names.end()) return E_FAIL;
    ComPtr<IBaseData> data = NewData();
    data->SetStr(u"name", BaseData::Wide(it->second));
    *out = data.Detach();
    // Detach has given the reference to the caller, who now has to release it.
    return S_OK;
  }
  // A private destructor keeps the object off the stack and out of reach of a direct delete by
  // other code; its life ends through the reference count.
  ~FakeGifts() = default;
};

using testing_stubs::FakePopTips;

// A message pack with only a header time.
class FakePack final : public ComObject<FakePack, SingleThreadCount, IIMMsgPack> {
 public:
  // The time is stored in the header object, and GetFont is the one method here that gives it out.
  explicit FakePack(DWORD time) : m_header(NewData()) { m_header->SetDword(u"dwTime", time); }
  HRESULT Decode(IBuffer*) override { return E_NOTIMPL; }
  HRESULT Encode(IBuffer**) override { return E_NOTIMPL; }
  HRESULT Reset() override { return E_NOTIMPL; }
  HRESULT SetFont(IBaseData*) override { return E_NOTIMPL; }
  // The temporary pointer adds a reference and Detach passes it to the caller, while m_header
  // keeps its own. Each call returns the same object, so a change made through it is seen by later
  // callers.
  HRESULT GetFont(IBaseData** font) override {
    *font = ComPtr<IBaseData>(m_header).Detach();
    return S_OK;
  }
  HRESULT AddElem(BYTE, REFIID, void**) override { return E_NOTIMPL; }
  // Reports an empty pack, so a loop over its elements ends at once and never meets the E_NOTIMPL
  // results of GetElemType and GetElem.
  HRESULT GetElemCount(LONG* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetElemType(LONG, BYTE*) override { return E_NOTIMPL; }
  HRESULT GetElem(LONG, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT RemoveElem(LONG) override { return E_NOTIMPL; }

 private:
  ComPtr<IBaseData> m_header;
  ~FakePack() = default;
};

}  // namespace notices_test

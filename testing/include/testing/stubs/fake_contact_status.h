// Kernel's contact status service as tests watch it: the own Uin and status and the statuses
// of other contacts are set by the test; a contact with none has `unlistedStatus`, or the
// read fails (E_FAIL) when that is unset. Own status changes are counted; every other
// operation answers E_NOTIMPL. A test core can serve it as a component.
#pragma once

#include <map>
#include <optional>

#include "testing/stubs/contact_status_stubs.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeContactStatus final
    : public ComObject<FakeContactStatus, SingleThreadCount, ContactStatusStub, IContactSelfStatus, ServedComponent> {
 public:
  FakeContactStatus() = default;
  explicit FakeContactStatus(std::optional<WORD> unlisted) : unlistedStatus(unlisted) {}

  DWORD selfUin = 0;
  WORD selfStatus = 255;
  std::map<DWORD, WORD> others;
  std::optional<WORD> unlistedStatus = WORD(255);
  int statusChanges = 0;

  HRESULT GetStatus(DWORD uin, WORD* status) override {
    if (!status) return E_POINTER;
    if (uin == selfUin) {
      *status = selfStatus;
      return S_OK;
    }
    const auto other = others.find(uin);
    if (other != others.end()) {
      *status = other->second;
      return S_OK;
    }
    if (!unlistedStatus) return E_FAIL;
    *status = *unlistedStatus;
    return S_OK;
  }
  HRESULT SetSelfUin(DWORD uin) override {
    selfUin = uin;
    return S_OK;
  }
  HRESULT ChangeSelfStatus(WORD status) override {
    selfStatus = status;
    ++statusChanges;
    return S_OK;
  }
  HRESULT SetTempOnline(DWORD) override { return S_OK; }

 private:
  ~FakeContactStatus() = default;
};

}  // namespace testing_stubs

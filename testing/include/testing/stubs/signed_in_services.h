// Where a component of a client signed in as `uin` looks its services up, when the IM centre
// is all it needs: a fake centre that knows the Uin, and nothing else.
#pragma once

#include "interfaces/im_center.h"
#include "shared/service_source.h"
#include "testing/stubs/fake_im_center.h"

namespace testing_stubs {

inline ServiceSource SignedInServices(DWORD uin) {
  auto center = FakeImCenter::Make();
  center->uin = uin;
  return [center](REFIID riid, void** service) -> HRESULT {
    return riid == uuidof<IIMCenter>() ? center->QueryInterface(riid, service) : E_NOINTERFACE;
  };
}

}  // namespace testing_stubs

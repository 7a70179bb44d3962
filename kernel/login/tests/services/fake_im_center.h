// The shared IM centre standing in for the signed-in session, put in front of the platform
// core's services.
#pragma once

#include "services/service_source.h"
#include "testing/stubs/fake_im_center.h"

namespace services_test {

using testing_stubs::FakeImCenter;

// The platform core's services with `center` in front for IIMCenter.
inline ServiceSource SourceWith(const ComPtr<FakeImCenter>& center) {
  return [center](REFIID riid, void** service) -> HRESULT {
    if (riid == uuidof<IIMCenter>()) return center->QueryInterface(riid, service);
    return kernel::PlatformService(riid, service);
  };
}

}  // namespace services_test

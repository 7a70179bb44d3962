// Stand-ins for the services that the sign-in asks of other parts of the system, served from
// the component module libzv_login_fakes.so. The test and the module share this state.
#pragma once

#include "port/com.h"

namespace testing_login {

inline constexpr CLSID CLSID_FakeContactStatus = "{9C1D2E3F-4A5B-4C6D-8E7F-0A1B2C3D4E5F}"_guid;

// The own status as the contact status service holds it (255: none).
struct FakeStatusState {
  DWORD selfUin = 0;
  WORD selfStatus = 255;
  int statusChanges = 0;
};
FakeStatusState& StatusState();

}  // namespace testing_login

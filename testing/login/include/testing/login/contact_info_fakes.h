// Stand-ins for the services that the contact-information managers ask of the rest of the
// system (the IM centre with the own Uin, the relation service's buddies), served from the
// component module libzv_contact_info_fakes.so. The test and the module share this state.
#pragma once

#include <set>

#include "port/com.h"
#include "testing/stubs/fake_im_center.h"

namespace testing_login {

inline constexpr CLSID CLSID_FakeInfoImCenter = "{3E0C51A2-7B64-4C1D-9F0E-5A2B8C7D6E41}"_guid;
inline constexpr CLSID CLSID_FakeInfoRelations = "{8A4F2D93-1C5E-4B7A-A0D6-E93F71B2C584}"_guid;

struct ContactInfoWorld {
  ContactInfoWorld();
  ComPtr<testing_stubs::FakeImCenter> center = testing_stubs::FakeImCenter::Make();  // online
  std::set<DWORD> buddies;
};
ContactInfoWorld& InfoWorld();

}  // namespace testing_login

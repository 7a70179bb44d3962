// The text keys of the sign-in refusals a server gives with its own code.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::login {

// The text key of refusal codes 0x80001 to 0x8000B; null for any other code.
ZV_TEST_API const char16_t* ServerRefusalKey(DWORD code);

}  // namespace homedeck::login

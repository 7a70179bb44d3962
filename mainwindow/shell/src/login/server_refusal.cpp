/*
 * Turns a server's refusal code into a text key by using its distance from the first code as a
 * table index.
 */
#include "login/server_refusal.h"

namespace homedeck::login {

const char16_t* ServerRefusalKey(DWORD code) {
  static constexpr const char16_t* kKeys[] = {u"Login_AccountNoExist", u"Login_AccountDisable", u"Login_AccountNoTact",
                                              u"Login_AccountFreez",   u"Login_PswError",       u"Login_TicketInvalid",
                                              u"Login_TicketExpire",   u"Login_SystemError",    u"Login_ProtocolError",
                                              u"Login_TimeOut",        u"Login_DPError"};
  // Keeps the index within the eleven keys: 0x80001 gives 0, 0x80005 gives 4 (Login_PswError),
  // 0x8000B gives 10.
  if (code < 0x80001 || code > 0x8000B) return nullptr;
  return kKeys[code - 0x80001];
}

}  // namespace homedeck::login

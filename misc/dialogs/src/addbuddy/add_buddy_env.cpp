/*
 * Connects the dialogs to the running platform: each callback asks ContactUtil through
 * LookUpService at the moment it is called, so answers follow the current contact data instead of
 * a copy taken here.
 */
#include "addbuddy/add_buddy_env.h"

#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"

namespace sundrix::dialogs {

AddBuddyEnvironment AddBuddyEnvironment::Platform() {
  AddBuddyEnvironment environment;
  environment.selfUin = [] { return ContactUtil::GetSelfUin(LookUpService); };
  environment.relationType = [](DWORD uin) { return ContactUtil::GetRelationType(LookUpService, uin); };
  environment.isBlocked = [](DWORD uin) { return ContactUtil::IsBlocked(LookUpService, uin) != FALSE; };
  environment.contactName = [](DWORD uin) { return ContactUtil::GetContactName(LookUpService, uin); };
  return environment;
}

}  // namespace sundrix::dialogs

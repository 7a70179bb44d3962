#include "addbuddy/add_buddy_env.h"

#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"

namespace sundrix::dialogs {

AddBuddyEnvironment AddBuddyEnvironment::Platform() {
  AddBuddyEnvironment environment;
  environment.selfUin = [] { return ContactUtil::GetSelfUin(); };
  environment.relationType = [](DWORD uin) { return ContactUtil::GetRelationType(uin); };
  environment.isBlocked = [](DWORD uin) { return ContactUtil::IsBlocked(uin) != FALSE; };
  environment.contactName = [](DWORD uin) { return ContactUtil::GetContactName(uin); };
  return environment;
}

}  // namespace sundrix::dialogs

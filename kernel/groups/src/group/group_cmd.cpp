/*
 * Stamps a request with its command numbers, sender, receiver and base group, then hands it to the
 * ICSSender service. SendRequest is the shortcut that fixes the command to kGroupCommand.
 */
#include "kernel/groups/group_cmd.h"

#include "interfaces/cs_processor.h"
#include "kernel/contacts/contact_util.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace GroupCmd {

bool SendCommand(const ServiceSource& services, WORD command, WORD subCommand, IBaseData* request,
                 IProtocolParseBase* packet, ICSReplySink* sink, DWORD from, DWORD to) {
  if (!request) return false;
  const auto sender = FindService<ICSSender>(services);
  if (!sender) return false;
  DWORD group = 0;
  // Reply handlers read the group from "dwBaseGroupId" of the request, so it is filled here.
  // Without "dwGroupId" the group counts as 0, which then also becomes the receiver unless `to` is
  // given.
  if (SUCCEEDED(request->GetDword(u"dwGroupId", &group)))
    (void)request->SetDword(u"dwBaseGroupId", group);
  else
    group = 0;
  (void)request->SetWord(u"wCsCmdNo:", command);
  (void)request->SetWord(u"wSubCmdNo:", subCommand);
  (void)request->SetDword(u"dwFromUin", from ? from : ContactUtil::GetSelfUin(services));
  (void)request->SetDword(u"dwToUin", to ? to : group);
  constexpr LONG kReplyExpected = 1;
  return sender->SendCommand(request, packet, sink, kReplyExpected) >= 0;
}

bool SendRequest(const ServiceSource& services, WORD subCommand, IBaseData* request, IProtocolParseBase* packet,
                 ICSReplySink* sink, DWORD from, DWORD to) {
  return SendCommand(services, kGroupCommand, subCommand, request, packet, sink, from, to);
}

}  // namespace GroupCmd

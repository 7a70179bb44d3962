/*
 * Completes a partly filled discussion request in place and hands it to the session's sender. The
 * shorter overload makes the codec and then goes through the longer one, so both share the same
 * checks, and a missing sender, request or codec gives false before the request is touched.
 */
#include "discuss/discuss_request.h"

#include "discuss/discuss_codecs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/cs_request.h"
#include "shared/base_data.h"

namespace DiscussionRequest {

bool Send(const ServiceSource& services, WORD subCommand, IBaseData* request, IProtocolParseBase* codec,
          ICSReplySink* sink, DWORD from, DWORD to) {
  ComPtr<ICSSender> sender;
  if (!request || !codec || !CSRequest::GetSender(sender.Put()) || !sender) return false;
  DWORD group = 0;
  // Without a group number `group` stays 0. With group 500, `to` 0 addresses 500 and `to` 7
  // addresses 7.
  const bool hasGroup = SUCCEEDED(request->GetDword(u"dwGroupId", &group));
  if (hasGroup) (void)request->SetDword(u"dwBaseGroupId", group);
  (void)request->SetWord(u"wCsCmdNo:", discuss::kDiscussCommand);
  (void)request->SetWord(u"wSubCmdNo:", subCommand);
  (void)request->SetDword(u"dwFromUin", from ? from : ContactUtil::GetSelfUin(services));
  (void)request->SetDword(u"dwToUin", to ? to : group);
  return sender->SendCommand(request, codec, sink, 1) >= 0;
}

bool Send(const ServiceSource& services, WORD subCommand, IBaseData* request, ICSReplySink* sink) {
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<discuss::DiscussCodec>(codec.Put(), subCommand))) return false;
  return Send(services, subCommand, request, codec.get(), sink);
}

}  // namespace DiscussionRequest

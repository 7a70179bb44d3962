// Group notice texts: a group system message record becomes a message pack that reads as a
// sentence, built from a text template of the "platform" texts whose numbered segments link
// to the group or to a person.
#pragma once

#include <vector>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/text_template.h"

struct IBaseData;
struct IIMMsgPack;

namespace sundrix::agents {

class AgentContext;

// Link kinds of text elements: a person's and a group's information.
inline constexpr GUID kPersonLink = "{1E3BFE24-6AE3-4B14-86EA-3FAA7794A655}"_guid;
inline constexpr GUID kGroupLink = "{7751D180-C082-459E-9468-EEA06648EB3F}"_guid;

// The link values of the notice being built: the group, the member and the administrator
// (decimal Uin texts). A notice that sets no member or administrator keeps the previous one's.
struct NoticeLinks {
  QString group;
  QString member;
  QString admin;
};

// Builds the pack of a group system message into `pack` (made when empty). Type 6 clears the
// pack (there is no notice for it); a type without a text leaves the pack empty.
ZV_TEST_API void BuildGroupNoticePack(const AgentContext& context, NoticeLinks& links, int type, DWORD groupId,
                                      IBaseData* record, ComPtr<IIMMsgPack>& pack);

// Appends one text element per segment: kind 1 links to the member, 2 to the group, 3 to the
// administrator, with a copy of the record whose "dwUin" is the link value.
void AppendNoticeSegments(IIMMsgPack* pack, const NoticeLinks& links, IBaseData* record,
                          const std::vector<CTextTemplate::Segment>& segments);

// name + "(" + Uin + ")", the Uin standing in for an empty name; only the name when nameOnly.
QString FormatPersonName(const QString& name, DWORD uin, bool nameOnly);

}  // namespace sundrix::agents

// What clicking a link or a member-menu command starts.
#pragma once

#include <optional>

#include "port/types.h"
#include "shared/service_source.h"

struct tagRichLink;

// The session kind (1 group, 2 discussion) and the group or discussion through which a
// temporary chat reaches the member.
struct TempChatRoot {
  BYTE sessionType = 0;
  DWORD root = 0;
};

// A chat with the member: a buddy chat for buddies, a temporary chat for anybody else
// (carrying its root when given), through the chat session manager `services` finds; nothing for
// the own Uin.
void OpenMemberChat(const ServiceSource& services, DWORD uin, std::optional<TempChatRoot> root = std::nullopt);
// Shows the linked file in its folder (a file name in "strFileSelect"), or opens the folder.
void OpenFileLink(const ServiceSource& services, const tagRichLink& link);

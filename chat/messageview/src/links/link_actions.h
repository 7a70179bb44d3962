// What clicking a link or a member-menu command starts.
#pragma once

#include "port/types.h"

struct tagRichLink;

// A chat with the member: a buddy chat for buddies, a temporary chat for anybody else;
// nothing for the own Uin.
void OpenMemberChat(DWORD uin);
// Shows the linked file in its folder (a file name in "strFileSelect"), or opens the folder.
void OpenFileLink(const tagRichLink& link);

#include "talkpane/messageview/chat_rich_edit.h"

void CLinkRichEdit::ShowMemberMenu(DWORD, DWORD) {}

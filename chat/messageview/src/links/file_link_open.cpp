#include "links/link_actions.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"

void OpenFileLink(const tagRichLink&) {}

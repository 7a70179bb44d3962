// The lines the lecture writes into the group window's message view: the room's prompts and
// the gifts given in it, each scrolled into sight.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

class CChatRichEdit;
struct IBaseData;

namespace talkpane {

// The prompt after the notice flag, with the server's clock time.
void AppendPromptLine(CChatRichEdit& view, const QString& text);
// A gift presented in the room (giver, receiver, gift, count and time of the event).
void AppendGiftLine(const ServiceSource& services, CChatRichEdit& view, IBaseData* data);
// The own gift, from the gift dialog's "key=value#" notice.
void AppendGiftNotice(const ServiceSource& services, CChatRichEdit& view, const QString& notice);

}  // namespace talkpane

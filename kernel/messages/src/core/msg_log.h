// The log of the message code: plain text lines through the module log.
#pragma once

#include "shared/text_log.h"

namespace msglog = TextLog;

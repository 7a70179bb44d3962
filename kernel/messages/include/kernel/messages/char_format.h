// The rich-edit character format beside Qt's text format: the chat windows keep fonts in the
// former (settings, message packs) and draw with the latter.
#pragma once

#include <QTextCharFormat>

#include "kernel/messages/msg_util.h"
#include "port/visibility.h"

namespace MsgUtil {

// The face, size, colour, bold, italic, underline and strike-out that the mask marks valid;
// an automatic colour sets none.
ZV_API QTextCharFormat ToTextCharFormat(const CHARFORMAT2W& format);
// `base` with the members the text format sets replaced and marked valid; the rest (offset,
// character set, protection, link) stays as in `base`.
ZV_API CHARFORMAT2W FromTextCharFormat(const QTextCharFormat& format,
                                       const CHARFORMAT2W& base = DefaultChatCharFormat());

// The members both records share (mask, effects, size, offset, colour, character set, pitch and
// face) copied from one to the other; the longer record's own members keep their defaults.
ZV_API CHARFORMATW NarrowCharFormat(const CHARFORMAT2W& format);
ZV_API CHARFORMAT2W WidenCharFormat(const CHARFORMATW& format);

}  // namespace MsgUtil

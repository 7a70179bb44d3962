// How the room dialogs read the numbers typed into them, and the digits-only filter of the
// microphone-order time.
#pragma once

#include <QString>

#include "port/visibility.h"

class CEdit;

namespace lecture {

// The leading digits of `text`; nothing when it starts with '0' or with any other character.
ZV_TEST_API QString LeadingDigits(const QString& text);
// Keeps only the leading digits of the edit's text (at most 127 characters read) and puts the
// caret at the end.
ZV_TEST_API void KeepLeadingDigits(CEdit& edit);
// The number a text starts with, as the standard wide-text conversion reads it: leading blanks
// and one sign are skipped, digits count until the first other character; 0 when there are none.
ZV_TEST_API int TextToNumber(const QString& text);

}  // namespace lecture

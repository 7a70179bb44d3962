// Object insertion that hands back the object, for the views' own bookkeeping.
#pragma once

#include <QString>

#include "port/types.h"

class CLinkRichEdit;
struct IRichOleObject;

namespace richedit {

// A picture object at the selection, also when its picture cannot be loaded (it then keeps
// its place at the default size and draws nothing). Null without a window.
IRichOleObject* InsertPictureHolder(CLinkRichEdit& control, const QString& path);

// A file link at the selection; `openable` false for a file a message names (it is shown, its
// open verb does nothing).
HRESULT InsertFileLinkObject(CLinkRichEdit& control, const QString& path, bool openable);

}  // namespace richedit

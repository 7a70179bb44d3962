// Object insertion that hands back the object, for the views' own bookkeeping.
#pragma once

#include <QString>

class CLinkRichEdit;
struct IRichOleObject;

namespace richedit {

// A picture object at the selection, also when its picture cannot be loaded (it then keeps
// its place at the default size and draws nothing). Null without a window.
IRichOleObject* InsertPictureHolder(CLinkRichEdit& control, const QString& path);

}  // namespace richedit

// The content of a view's range in document order: text runs and the view's own objects.
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"

class CLinkRichEdit;
struct IRichOleObject;

namespace richedit {

struct ContentItem {
  IRichOleObject* object = nullptr;  // null: a text run
  QString text;                      // paragraph breaks as "\r"; characters of other objects left out
  LONG position = 0;                 // the first character
};

// The items of start…end (end -1: to the end).
std::vector<ContentItem> ContentOf(const CLinkRichEdit& view, LONG start, LONG end);

// The face index (-1 when none) and the picture path (empty when none) of an object.
struct ObjectIdentity {
  LONG face = -1;
  QString path;
};
ObjectIdentity IdentityOf(IRichOleObject* object);

}  // namespace richedit

// Look-ups over the face lists: by identifier and by typed shortcut.
#pragma once

#include <optional>

#include <QString>

#include "port/com.h"

struct IBaseArray;
struct IBaseData;

namespace facestore {

inline constexpr char16_t kCustomFaceFolder[] = u"UserDataCustomFace:";

// Where a shortcut leads: the face's picture path, and for a system face its index.
struct ShortcutFace {
  QString path;
  bool system = false;
  LONG sysIndex = -1;
};

// The first face, custom faces before system faces, whose shortcut is `text` or "/" + `text`
// (exact comparison). Either list may be null.
std::optional<ShortcutFace> FindShortcut(IBaseArray* custom, IBaseArray* system, const QString& text);
// The first record of the list whose "strFaceId" is `id`, and its index.
ComPtr<IBaseData> FindFace(IBaseArray* list, const QString& id, LONG* index);
// Appends the records of `from` (shared, not copied) to `to`.
void AppendFaces(IBaseArray* from, IBaseArray* to);
// A record's text field, empty when it has none.
QString FaceText(IBaseData* face, const char16_t* name);

}  // namespace facestore

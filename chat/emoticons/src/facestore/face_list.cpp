/*
 * Walks lists of face records in index order and hands each readable record to a visitor, which
 * ends the walk by answering true. The look-ups by identifier and shortcut keep the first match,
 * while appending answers false to reach the end. A shortcut match is then turned into a picture
 * path, in the skin folder or under the custom face alias according to the record's type.
 */
#include "facestore/face_list.h"

#include "interfaces/custom_face.h"
#include "shared/base_data.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace facestore {

namespace {

template <typename Visit>
void ForEachFace(IBaseArray* list, Visit visit) {
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> face;
    // An unreadable record is skipped but still counted, so the visitor's index stays the position
    // in the list.
    if (SUCCEEDED(list->GetData(i, face.Put())) && face && visit(face.get(), i)) return;
  }
}

ShortcutFace WhereFaceIs(IBaseData* face) {
  const QString id = FaceText(face, u"strFaceId");
  const QString extension = FaceText(face, u"strExtendName");
  INT type = 0;
  // A record without a readable type counts as custom. System face "7" with ".gif" gives
  // "Face/7.gif" under the skin folder and index 7.
  if (SUCCEEDED(face->GetInt(u"nFaceType", &type)) && type == kFaceTypeSystem)
    return {PathUtil::GetSkinDir() + u"Face/"_s + id + extension, true, LONG(id.toInt())};
  return {QString::fromUtf16(kCustomFaceFolder) + id + extension, false, -1};
}

}  // namespace

QString FaceText(IBaseData* face, const char16_t* name) {
  QString text;
  (void)BaseData::GetStr(face, name, text);
  return text;
}

std::optional<ShortcutFace> FindShortcut(IBaseArray* custom, IBaseArray* system, const QString& text) {
  // Empty text would match the first record that has no shortcut.
  if (text.isEmpty()) return std::nullopt;
  // Typed "f07" finds the shortcut "/f07" through this form.
  const QString slashed = u"/"_s + text;
  std::optional<ShortcutFace> found;
  for (IBaseArray* list : {custom, system}) {
    ForEachFace(list, [&](IBaseData* face, UINT) {
      const QString shortcut = FaceText(face, u"strShortCut");
      if (shortcut != text && shortcut != slashed) return false;
      found = WhereFaceIs(face);
      return true;
    });
    if (found) break;
  }
  return found;
}

// When nothing matches, the answer is null and *index keeps its old value.
ComPtr<IBaseData> FindFace(IBaseArray* list, const QString& id, LONG* index) {
  ComPtr<IBaseData> found;
  ForEachFace(list, [&](IBaseData* face, UINT i) {
    if (FaceText(face, u"strFaceId") != id) return false;
    found = ComPtr<IBaseData>(face);
    if (index) *index = LONG(i);
    return true;
  });
  return found;
}

void AppendFaces(IBaseArray* from, IBaseArray* to) {
  ForEachFace(from, [&](IBaseData* face, UINT) {
    (void)to->AddData(face);
    return false;
  });
}

}  // namespace facestore

/*
 * Turns a stretch of a view's document into an ordered list of text runs and objects, and reads
 * from an object what identifies it. ContentOf walks blocks and fragments, gathering characters
 * into one run until an object of the view cuts it; IdentityOf asks such an object for its face
 * index and picture path. The list holds plain object pointers, so use it while the view still
 * holds its objects.
 */
#include "richedit/content_walk.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "talkpane/messageview/chat_rich_edit.h"

namespace richedit {

std::vector<ContentItem> ContentOf(const CLinkRichEdit& view, LONG start, LONG end) {
  std::vector<ContentItem> items;
  QTextEdit* area = view.GetTextEdit();
  if (!area) return items;
  const LONG length = view.GetTextLength();
  if (end < 0 || end > length) end = length;
  ContentItem run;
  run.position = start;
  // Empty runs are dropped, so two adjacent objects have no item between them. With "ab", an
  // object and "c" from position 0, the items start at 0, 2 and 3.
  auto flush = [&](LONG next) {
    if (!run.text.isEmpty()) items.push_back(run);
    run = {};
    run.position = next;
  };
  for (QTextBlock block = area->document()->findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const LONG from = std::max<LONG>(LONG(fragment.position()), start);
      const LONG to = std::min<LONG>(LONG(fragment.position() + fragment.length()), end);
      if (from >= to) continue;
      const QString text = fragment.text().mid(from - fragment.position(), to - from);
      const bool ours = fragment.charFormat().objectType() == kRichObjectFormatType;
      for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QChar::ObjectReplacementCharacter) {
          run.text += text[i];
          continue;
        }
        if (!ours) continue;
        IRichOleObject* object = view.ObjectAt(from + i);
        if (!object) continue;
        flush(from + i);
        items.push_back({object, {}, from + i});
        run.position = from + i + 1;
      }
    }
    // A block's length counts its separator: "abc" at 0 has length 4 and its separator at 3. The
    // last block adds no break.
    const LONG separator = LONG(block.position() + block.length() - 1);
    if (separator >= start && separator < end && block.next().isValid()) run.text += u'\r';
  }
  flush(end);
  return items;
}

ObjectIdentity IdentityOf(IRichOleObject* object) {
  ObjectIdentity identity;
  if (!object) return identity;
  if (ComPtr<IRichSysFace> face = ComPtr<IRichOleObject>(object).As<IRichSysFace>()) {
    LONG index = -1;
    if (SUCCEEDED(face->GetFaceIndex(&index))) identity.face = index;
  }
  if (ComPtr<IRichPicObj> picture = ComPtr<IRichOleObject>(object).As<IRichPicObj>()) {
    BStr path;
    if (SUCCEEDED(picture->GetFilePath(path.Put()))) identity.path = path.ToQString();
  }
  return identity;
}

}  // namespace richedit

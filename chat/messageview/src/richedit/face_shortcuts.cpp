// Typed face shortcuts become faces.
#include <QScrollBar>
#include <QTextEdit>

#include "interfaces/custom_face.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

namespace {

// The view counts a line break as one character.
qsizetype ViewPosition(const QString& text, qsizetype index) {
  // In "ab\r\ncd" the "d" has index 5; one "\r\n" lies before it, so its view position is 4.
  return index - QStringView(text).left(index).count(u"\r\n");
}

}  // namespace

// Matches are searched in the text passed in, which stays unchanged, while the replacements are
// made in the view. Each listed face replaces at most the first match of its shortcut, compared
// without regard to case.
void RichEditReplaceFaceShortcuts(const ServiceSource& services, CLinkRichEdit& control, const QString& text, LONG) {
  if (text.isEmpty() || !control.GetTextEdit()) return;
  const ComPtr<ICustomFaceMgr> store = FindService<ICustomFaceMgr>(services);
  if (!store) return;
  ComPtr<IBaseArray> faces;
  if (FAILED(store->GetAllFaces(faces.Put())) || !faces) return;
  UINT count = 0;
  (void)faces->GetCount(&count);
  const QString upper = text.toUpper();
  // Each replacement shortens the view: later matches move by what went before them.
  std::vector<std::pair<qsizetype, qsizetype>> removed;  // view position, characters removed
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> face;
    if (FAILED(faces->GetData(i, face.Put())) || !face) continue;
    QString shortcut;
    if (!BaseData::GetStr(face.get(), u"strShortCut", shortcut) || shortcut.isEmpty()) continue;
    const qsizetype found = upper.indexOf(shortcut.toUpper());
    if (found < 0) continue;
    BStr path;
    LONG length = 0;
    LONG sysIndex = -1;
    const BStr key(shortcut);
    if (FAILED(store->MatchShortcutSuffix(key.get(), path.Put(), &length, &sysIndex)) || length <= 0) continue;
    qsizetype at = ViewPosition(text, found);
    // Recorded positions are those of the view at the time of each replacement, so they must be
    // replayed in the order they were made. After a 3-character shortcut at 2 became one
    // character, a match at 10 is now at 8.
    for (const auto& [position, shrink] : removed)
      if (position < at) at -= shrink;
    // The bookkeeping below counts on the insertion putting one character in place of these
    // selected ones. A negative sysIndex means the face is a picture file.
    control.SetSel(LONG(at), LONG(at + length));
    const bool inserted = sysIndex < 0 ? RichEditInsertPicture(control, path.ToQString()) != 0
                                       : SUCCEEDED(RichEditInsertSysFace(control, sysIndex));
    if (!inserted) continue;
    removed.emplace_back(at, length - 1);
    // The view follows the caret.
    QScrollBar* bar = control.GetTextEdit()->verticalScrollBar();
    bar->setValue(bar->value() - 1);
    control.PostMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  }
}

// Saving the selected picture or face under a name the user picks.
#include <QFile>
#include <QImageReader>

#include "port/ui/commctrl.h"
#include "port/ui/dialog_service.h"
#include "richedit/content_walk.h"
#include "richedit/rich_text.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace {

// The first filter is the one that fits the source. "gif" and "bmp" lead with their own type,
// while any other format, such as "png" or the empty result for an unreadable file, falls through
// to jpg first.
QString FilterFor(const QByteArray& format) {
  if (format == "gif") return u"图像文件(*.gif)|*.gif|图像文件(*.jpg)|*.jpg|图像文件(*.bmp)|*.bmp||"_s;
  if (format == "bmp") return u"图像文件(*.bmp)|*.bmp|图像文件(*.jpg)|*.jpg||"_s;
  return u"图像文件(*.jpg)|*.jpg|图像文件(*.bmp)|*.bmp||"_s;
}

}  // namespace

void RichEditSavePictureAs(CLinkRichEdit& control) {
  CHARRANGE range;
  control.GetSel(range);
  // An object takes one character position, so only a selection of length 1, such as 7 to 8, can
  // be a single picture or face.
  if (range.cpMax - range.cpMin != 1) return;
  IRichOleObject* object = control.ObjectAt(range.cpMin);
  if (!object) return;
  const richedit::ObjectIdentity identity = richedit::IdentityOf(object);
  QString source;
  // A face index goes before a path: index 12 is read from the skin as Face/12.gif. An object with
  // neither leaves the source empty and nothing is saved.
  if (identity.face >= 0)
    source = richedit::SkinPicture(u"Face/%1.gif"_s.arg(identity.face));
  else if (!identity.path.isEmpty())
    source = richedit::PlainPath(identity.path);
  if (source.isEmpty()) return;
  const auto chosen = port::ui::SaveFile(nullptr, u"未命名"_s, FilterFor(QImageReader::imageFormat(source)));
  // OwnerGone is asked before the result is dereferenced, and an empty name ends the save.
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  const QString& target = *chosen;
  // The file is copied as it is, whatever type was chosen.
  if (QFile::exists(target)) QFile::remove(target);
  (void)QFile::copy(source, target);
}

// Each object is asked for both interfaces, so pictures are unloaded and faces stopped before
// WM_CLEAR goes to the control.
void RichEditClearObjects(CLinkRichEdit& control) {
  for (const LONG position : control.ObjectPositions()) {
    const ComPtr<IRichOleObject> object(control.ObjectAt(position));
    if (const ComPtr<IRichPicObj> picture = object.As<IRichPicObj>()) (void)picture->UnloadPicture();
    if (const ComPtr<IRichSysFace> face = object.As<IRichSysFace>()) (void)face->StopFace();
  }
  control.SendMessage(WM_CLEAR);
}

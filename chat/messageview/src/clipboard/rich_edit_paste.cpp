// Copy, paste and drops of the views.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTextEdit>
#include <QUrl>

#include "clipboard/rich_mime.h"
#include "richedit/rich_text.h"
#include "storage/file_util.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;

namespace {

// Carries content between the views and the clipboard or a drop. Going out, a selection with a
// picture or face becomes the rich format and anything else plain text with "\r\n" line ends.
// Coming in, the formats are tried in a fixed order and the first that applies wins. Bare images
// take a detour through a temporary JPEG file, because pictures are inserted by path.
std::unique_ptr<QMimeData> PlainText(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  QString copy = text;
  copy.replace(u'\r', u"\r\n"_s);
  data->setText(copy);
  return data;
}

int PasteImage(CLinkRichEdit& control, const QImage& image) {
  // No image and a failed save both give 0, with nothing inserted.
  if (image.isNull()) return 0;
  const QString file = PathUtil::MakeTempFileName(u"jpg"_s);
  if (!image.save(file, "JPG")) return 0;
  (void)RichEditInsertPicture(control, u"OSRoot:"_s + file);
  return 1;
}

}  // namespace

namespace richedit {

std::unique_ptr<QMimeData> MimeDataOfSelection(CLinkRichEdit& view) {
  CHARRANGE range;
  view.GetSel(range);
  QString text;
  bool hasObjects = false;
  // The checks run left to right: a view without objects never builds the XML, and an empty range
  // or one without a picture or face falls back to text, stripped of its object characters.
  if (view.ObjectPositions().empty() || !WriteRichEditFormat(text, range.cpMin, range.cpMax, view, hasObjects) ||
      !hasObjects)
    return PlainText(view.GetSelText().remove(QChar::ObjectReplacementCharacter));
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(kRichFormatMimeType), text.toUtf8());
  return data;
}

// Accepts the same four kinds that InsertMimeData tests for, so the two must change together.
bool CanInsertMimeData(const QMimeData* source) {
  return source && (source->hasFormat(QString::fromLatin1(kRichFormatMimeType)) || source->hasImage() ||
                    source->hasUrls() || source->hasText());
}

void InsertMimeData(CLinkRichEdit& view, const QMimeData* source) {
  if (!source) return;
  if (source->hasUrls()) {
    // Stays false when every URL is remote; the drop then goes on to the other formats, so a web
    // link can still go in as text.
    bool files = false;
    for (const QUrl& url : source->urls()) {
      if (!url.isLocalFile()) continue;
      files = true;
      // The message carries a bare pointer into this string, so it needs a name that lives through
      // the call.
      const QString path = url.toLocalFile();
      (void)view.SendMessage(kRichEditFileDropped, reinterpret_cast<WPARAM>(path.utf16()), 0);
    }
    if (files) return;
  }
  // Once this format is present the others are not tried, even when its text does not parse.
  if (source->hasFormat(QString::fromLatin1(kRichFormatMimeType))) {
    (void)ReadRichEditFormat(view, QString::fromUtf8(source->data(QString::fromLatin1(kRichFormatMimeType))));
    return;
  }
  if (source->hasImage()) {
    (void)PasteImage(view, qvariant_cast<QImage>(source->imageData()));
    return;
  }
  if (source->hasText()) view.ReplaceSel(source->text());
}

}  // namespace richedit

void RichEditCopyRich(CLinkRichEdit& control) {
  if (!control.GetTextEdit()) return;
  QClipboard* clipboard = QApplication::clipboard();
  if (control.ObjectPositions().empty()) {
    clipboard->setMimeData(PlainText(control.GetSelText()).release());
    return;
  }
  CHARRANGE range;
  control.GetSel(range);
  QString text;
  bool hasObjects = false;
  // An empty selection ends here and leaves the clipboard as it was.
  if (!WriteRichEditFormat(text, range.cpMin, range.cpMax, control, hasObjects)) return;
  control.SetSel(range.cpMin, range.cpMax);
  if (!hasObjects) {
    clipboard->setMimeData(PlainText(control.GetSelText()).release());
    return;
  }
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(richedit::kRichFormatMimeType), text.toUtf8());
  // The clipboard takes ownership of the data, hence the release.
  clipboard->setMimeData(data.release());
}

bool RichEditCanPasteRich() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasFormat(QString::fromLatin1(richedit::kRichFormatMimeType));
}

int RichEditPaste(CLinkRichEdit& control) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return 0;
  if (data->hasFormat(QString::fromLatin1(richedit::kRichFormatMimeType))) {
    (void)ReadRichEditFormat(control,
                             QString::fromUtf8(data->data(QString::fromLatin1(richedit::kRichFormatMimeType))));
    // Tells that the format was there, not that its content went in; plain text alone gives 0.
    return 1;
  }
  if (data->hasImage()) {
    (void)RichEditPasteBitmap(control);
    return 1;
  }
  return 0;
}

int RichEditPasteBitmap(CLinkRichEdit& control) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasImage()) return 0;
  return PasteImage(control, qvariant_cast<QImage>(data->imageData()));
}

// The views' side of Qt's clipboard and drops: what a copy or drag carries and what a paste
// or drop inserts.
#pragma once

#include <memory>

class CLinkRichEdit;
class QMimeData;

namespace richedit {

// The MIME type of the chat's own rich format.
inline constexpr char kRichFormatMimeType[] = "application/x-zv-mystyle";

// The selection as clipboard data: the rich format when it holds pictures or faces, else
// plain text only.
std::unique_ptr<QMimeData> MimeDataOfSelection(CLinkRichEdit& view);
bool CanInsertMimeData(const QMimeData* source);
// A paste or drop: dropped files go to the view's top-level window (message 1330), the rich
// format and bitmaps become content, plain text is inserted as text.
void InsertMimeData(CLinkRichEdit& view, const QMimeData* source);

}  // namespace richedit

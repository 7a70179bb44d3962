// The objects of a view: their characters, sizing and drawing, and what the view tells them of
// their place. An object that changes its look redraws its own rectangle; only a new size lays
// its line out again. An object counts as shown while its character is where it was last drawn,
// that place is within the view's visible part, and no layout change has passed over it since.
#include <algorithm>
#include <cstring>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextObjectInterface>

#include "objects/picture_budget.h"
#include "objects/picture_frames.h"
#include "richedit/rich_text.h"
#include "talkpane/messageview/chat_rich_edit.h"

// Sizes and draws the view's object characters, noting where the layout puts them.
class CLinkRichEdit::ObjectHandler final : public QObject, public QTextObjectInterface {
 public:
  ObjectHandler(CLinkRichEdit* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

  // The handler is found by interface identifier, without a meta-object of its own.
  void* qt_metacast(const char* name) override {
    if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
      return static_cast<QTextObjectInterface*>(this);
    return QObject::qt_metacast(name);
  }

  QSizeF intrinsicSize(QTextDocument*, int position, const QTextFormat& format) override {
    const auto it = m_owner->m_objects.find(format.property(kRichObjectIdProperty).toLongLong());
    // The character can outlast its entry, as releaseObjects empties the maps without editing the
    // document. It then takes no room and draws nothing.
    if (it == m_owner->m_objects.end()) return {0, 0};
    SIZE size{0, 0};
    (void)it->second.object->GetExtent(&size);
    it->second.position = LONG(position);
    // Kept as the size the layout is working with; OnObjectChanged compares against it to decide
    // between a new layout and a repaint.
    it->second.laidOut = QSizeF(size.cx, size.cy);
    return it->second.laidOut;
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int position,
                  const QTextFormat& format) override {
    const qint64 key = format.property(kRichObjectIdProperty).toLongLong();
    const auto it = m_owner->m_objects.find(key);
    if (it == m_owner->m_objects.end()) return;
    it->second.position = LONG(position);
    // In document coordinates, so users of it must allow for the scroll offset.
    it->second.drawn = rect;
    m_owner->m_drawnKeys.insert(key);
    const QRect r = rect.toRect();
    // RECT's right and bottom lie just outside the area, while QRect::right() is the last column
    // inside: left 10 and width 20 must give 30, not 29.
    const RECT bounds{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    (void)it->second.object->Draw(painter, &bounds);
  }

 private:
  CLinkRichEdit* m_owner;
};

// Call it once the text widget exists. Both registrations belong to the document's present layout,
// so a different document or layout would need them again.
void CLinkRichEdit::watchObjects() {
  QAbstractTextDocumentLayout* layout = textEdit()->document()->documentLayout();
  // The text widget is the handler's QObject parent and deletes it along with itself.
  layout->registerHandler(kRichObjectFormatType, new ObjectHandler(this, textEdit()));
  QObject::connect(layout, &QAbstractTextDocumentLayout::update, textEdit(),
                   [this](const QRectF& rect) { forgetDrawn(rect); });
}

void CLinkRichEdit::releaseObjects() {
  // An object can be referenced elsewhere and outlive the view, so its link back to the view is
  // cut before the reference is dropped.
  for (auto& [key, entry] : m_objects) (void)entry.object->SetClientSite(nullptr);
  m_objects.clear();
  m_objectKeys.clear();
  m_drawnKeys.clear();
}

// Registers the object, then puts one replacement character with its key at the cursor. The
// character's format carries the key, and the layout, ObjectAt and drawing all find the object
// through it.
BOOL CLinkRichEdit::InsertObject(IRichOleObject* object, int kind, LONG face, const QString& path) {
  if (!textEdit() || !object) return FALSE;
  const qint64 key = m_nextObjectKey++;
  // The entry must exist before the character is inserted, because the layout may ask
  // intrinsicSize for this key straight away.
  m_objects.emplace(key, ObjectEntry{ComPtr<IRichOleObject>(object)});
  m_objectKeys[object] = key;
  (void)object->SetClientSite(this);
  QTextCursor cursor = Cursor();
  // Starting from a cleaned format matters because face and path are set only when given: next to
  // another object, that object's values would otherwise be carried over.
  QTextCharFormat format = richedit::TextFormatOf(cursor.charFormat());
  format.setObjectType(kRichObjectFormatType);
  format.setProperty(kRichObjectIdProperty, key);
  format.setProperty(kRichObjectKindProperty, kind);
  if (kind == kRichObjectKindFace) format.setProperty(kRichObjectFaceProperty, int(face));
  if (!path.isEmpty()) format.setProperty(kRichObjectPathProperty, path);
  format.setVerticalAlignment(QTextCharFormat::AlignBottom);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
  // Text put in behind the object takes the text format, not the object's.
  cursor.setCharFormat(richedit::TextFormatOf(format));
  SetCursor(cursor);
  return TRUE;
}

IRichOleObject* CLinkRichEdit::objectOfKey(qint64 key) const {
  const auto it = m_objects.find(key);
  return it == m_objects.end() ? nullptr : it->second.object.get();
}

// Gives 0 when there is no object character at the position, so 0 must not be used as a key. A
// paragraph separator belongs to no fragment and also ends in 0.
qint64 CLinkRichEdit::keyAt(LONG position) const {
  if (!textEdit() || position < 0) return 0;
  const QTextBlock block = textEdit()->document()->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.contains(position)) continue;
    const QTextCharFormat format = fragment.charFormat();
    // Format alone is not enough: ordinary characters could carry the object format too.
    if (format.objectType() != kRichObjectFormatType ||
        fragment.text().at(position - fragment.position()) != QChar::ObjectReplacementCharacter)
      return 0;
    return format.property(kRichObjectIdProperty).toLongLong();
  }
  return 0;
}

IRichOleObject* CLinkRichEdit::ObjectAt(LONG position) const { return objectOfKey(keyAt(position)); }

// Lists object characters in ascending order by format alone. Their entries may already be gone,
// so ObjectAt can still return null for a listed position.
std::vector<LONG> CLinkRichEdit::ObjectPositions() const {
  std::vector<LONG> positions;
  if (!textEdit()) return positions;
  for (QTextBlock block = textEdit()->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().objectType() != kRichObjectFormatType) continue;
      const QString text = fragment.text();
      for (int i = 0; i < text.size(); ++i)
        if (text[i] == QChar::ObjectReplacementCharacter) positions.push_back(LONG(fragment.position() + i));
    }
  }
  return positions;
}

// Goes from pointer to key to entry, using the pointer only for lookup. The key is written only on
// success, and the result is good only until m_objects changes.
CLinkRichEdit::ObjectEntry* CLinkRichEdit::entryOf(const IRichOleObject* object, qint64* key) {
  const auto found = m_objectKeys.find(object);
  if (found == m_objectKeys.end()) return nullptr;
  const auto it = m_objects.find(found->second);
  if (it == m_objects.end()) return nullptr;
  if (key) *key = found->second;
  return &it->second;
}

// For an object to report that its look or size changed. A size that differs from the laid-out one
// goes back to the layout; otherwise a repaint of its last drawn rectangle is enough.
void CLinkRichEdit::OnObjectChanged(IRichOleObject* object) {
  qint64 key = 0;
  ObjectEntry* entry = textEdit() ? entryOf(object, &key) : nullptr;
  if (!entry || !entry->laidOut.isValid()) return;  // the layout has yet to meet it
  SIZE size{0, 0};
  (void)object->GetExtent(&size);
  if (QSizeF(size.cx, size.cy) != entry->laidOut) {
    // A new size: its line is laid out again, wherever the character is now.
    LONG position = entry->position;
    // The noted position dates from the last layout or drawing. If it was 5 and three characters
    // have since gone in ahead, the object is at 8, and only a scan for its key finds it.
    if (keyAt(position) != key) {
      const std::vector<LONG> positions = ObjectPositions();
      const auto it = std::find_if(positions.begin(), positions.end(), [&](LONG p) { return keyAt(p) == key; });
      if (it == positions.end()) return;
      position = *it;
    }
    // The layout then asks intrinsicSize again, which also brings laidOut up to date.
    textEdit()->document()->markContentsDirty(position, 1);
    return;
  }
  // A new look: only the object's rectangle is painted again.
  if (!m_drawnKeys.contains(key)) return;
  const QPointF offset(textEdit()->horizontalScrollBar()->value(), textEdit()->verticalScrollBar()->value());
  // An object drawn at 500 with the view scrolled to 480 is repainted at 20. Rounding outward
  // includes pixels that are only partly covered.
  textEdit()->viewport()->update(entry->drawn.translated(-offset).toAlignedRect());
}

bool CLinkRichEdit::IsObjectShown(const IRichOleObject* object) {
  // Qt still calls a minimized window visible, hence the separate check.
  if (!textEdit() || !textEdit()->isVisible() || textEdit()->window()->isMinimized()) return false;
  qint64 key = 0;
  const ObjectEntry* entry = entryOf(object, &key);
  // The key comparison catches a character that was moved or deleted after its last drawing, when
  // the noted rectangle no longer speaks for it.
  if (!entry || !m_drawnKeys.contains(key) || keyAt(entry->position) != key) return false;
  // Built in document coordinates to match the drawn rectangle: scrolled to 300 with a viewport
  // 200 high, it spans 300 to 500.
  const QRectF visible(QPointF(textEdit()->horizontalScrollBar()->value(), textEdit()->verticalScrollBar()->value()),
                       QSizeF(textEdit()->viewport()->size()));
  return visible.intersects(entry->drawn);
}

// Created on first request and then shared by everything in this view that asks. Holders of the
// pointer keep the budget alive even after the view has gone.
std::shared_ptr<pictures::PictureBudget> CLinkRichEdit::PictureMemory() {
  if (!m_pictures) m_pictures = std::make_shared<pictures::PictureBudget>(pictures::kViewBudgetBytes);
  return m_pictures;
}

// Runs when the layout reports a changed area: objects drawn there stop counting as shown until
// drawObject adds their key again. Keys whose entry is gone are swept out too.
void CLinkRichEdit::forgetDrawn(const QRectF& rect) {
  for (auto it = m_drawnKeys.begin(); it != m_drawnKeys.end();) {
    const auto entry = m_objects.find(*it);
    if (entry == m_objects.end() || rect.intersects(entry->second.drawn))
      it = m_drawnKeys.erase(it);
    else
      ++it;
  }
}

/*
 * Paints the rows of the account list and reports what the edit field holds. Create builds the
 * base combo first, because the delegate and the key filter both attach to the QComboBox that
 * exists only afterwards. From then on the list view asks Delegate for size and picture, and
 * Delegate calls MeasureItem and DrawItem with Windows-style structures. KeyWatch keeps
 * m_erasingKeyDown up to date for whoever must decide whether typed text may be completed.
 */
#include "login/account_combo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "lookkit/draw_functions.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

// Draws each entry of the drop-down list through the box's DrawItem, into an image of the
// entry's size.
class CXComboBox::Delegate final : public QStyledItemDelegate {
 public:
  Delegate(CXComboBox* owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The CDC has a block of its own so that it is gone before the image it draws on is handed
      // to the painter.
      CDC dc(&image);
      DRAWITEMSTRUCT item;
      item.CtlType = 3;  // ODT_COMBOBOX
      item.CtlID = UINT(m_owner->GetDlgCtrlID());
      item.itemID = UINT(index.row());
      item.itemState =
          (option.state & QStyle::State_Selected) || (option.state & QStyle::State_MouseOver) ? ODS_SELECTED : 0;
      item.hwndItem = m_owner->GetSafeHwnd();
      item.hDC = &dc;
      // The image's origin is the entry's top left corner, so the rectangle starts at 0, 0;
      // drawImage then puts the result at the entry's place in the list.
      item.rcItem = {0, 0, option.rect.width(), option.rect.height()};
      m_owner->DrawItem(&item);
    }
    painter->drawImage(option.rect.topLeft(), image);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    MEASUREITEMSTRUCT item;
    item.itemID = UINT(index.row());
    m_owner->MeasureItem(&item);
    return {QStyledItemDelegate::sizeHint(option, index).width(), int(item.itemHeight)};
  }

 private:
  CXComboBox* m_owner;
};

// Tracks whether Delete or Backspace is held in the edit field.
class CXComboBox::KeyWatch final : public QObject {
 public:
  KeyWatch(CXComboBox* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // The event is passed on afterwards, so the field still handles the key. The filter runs
      // before the field does, hence the text change that the key causes finds the flag already
      // set.
      if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        m_owner->m_erasingKeyDown = event->type() == QEvent::KeyPress;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CXComboBox* m_owner;
};

CXComboBox::CXComboBox() = default;
CXComboBox::~CXComboBox() = default;

BOOL CXComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CGraphComboBox::Create(style, rect, parent, id)) return FALSE;
  QComboBox* box = GetComboBox();
  box->setItemDelegate(new Delegate(this, box));
  if (QLineEdit* line = box->lineEdit()) {
    // Completion is the dialog's own.
    box->setCompleter(nullptr);
    // Enter must not add the typed text as a new row: the rows stand for saved accounts, in a
    // fixed order.
    box->setInsertPolicy(QComboBox::NoInsert);
    line->installEventFilter(new KeyWatch(this, line));
  }
  return TRUE;
}

void CXComboBox::MeasureItem(MEASUREITEMSTRUCT* item) { item->itemHeight = kItemHeight; }

void CXComboBox::DrawItem(DRAWITEMSTRUCT* item) {
  m_closeBitmap = PathUtil::GetSkinDir() + u"bluebar/close.bmp"_s;
  CDC* dc = item->hDC;
  const int saved = dc->SaveDC();
  const CRect rect(item->rcItem);
  const QString text = u' ' + GetLBText(int(item->itemID));
  dc->FillSolidRect(rect, (item->itemState & ODS_SELECTED) ? kSelectedFill : kFill);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kTextColour);
  CRect textRect = rect;
  // The text stops 10 pixels short of the right edge and the picture takes the last 9: in an entry
  // 220 wide the text ends at 210 and the picture starts at 211.
  textRect.right -= 10;
  dc->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  DrawTransparentBmp(m_closeBitmap, dc, rect.right - 9, rect.top + 5, 9, 9);
  dc->RestoreDC(saved);
}

QString CXComboBox::GetEditText() const {
  QComboBox* box = GetComboBox();
  return box ? box->currentText() : QString();
}

void CXComboBox::SetLimitText(int limit) {
  QComboBox* box = GetComboBox();
  if (QLineEdit* line = box ? box->lineEdit() : nullptr) line->setMaxLength(limit);
}

int CXComboBox::SelectString(const QString& text) {
  for (int i = 0; i < GetCount(); ++i) {
    if (GetLBText(i).startsWith(text, Qt::CaseInsensitive)) {
      SetCurSel(i);
      return i;
    }
  }
  return CB_ERR;
}

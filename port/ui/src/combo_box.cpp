/*
 * Wraps a Qt combo box in a window so that programs can use it with combo box calls and messages.
 * Create makes the window first and the inner box second; until then, and again after WM_DESTROY,
 * m_box is null and the methods answer with an error or an empty value. User actions travel from
 * Qt signals and overridden events to the parent as CBN_* notifications, while the methods act
 * directly on the Qt box. The window is kept no taller than its field, because the drop-down list
 * is a separate popup.
 */
#include "port/ui/combo_box.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>

#include "port/ui/gdi.h"

namespace {

// The drop-down list opens below the field (above it when the screen has no room below), as
// the system's combo boxes do, rather than over the field at the current item.
class ListBelowStyle : public QProxyStyle {
 public:
  // A zero for this hint tells Qt to place the list beside the field; other hints keep the base
  // style's answer.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// One style serves all boxes. QWidget::setStyle does not take ownership, so the application object
// is made its parent.
QStyle* SharedListBelowStyle() {
  static QStyle* style = [] {
    auto* s = new ListBelowStyle;
    s->setParent(qApp);
    return s;
  }();
  return style;
}

}  // namespace

// The Qt combo box inside the window: reports the list opening and closing and the mouse,
// and lets the window paint over its face.
class CComboBox::Box : public QComboBox {
 public:
  Box(CComboBox* owner, QWidget* parent) : QComboBox(parent), m_owner(owner) {
    // Without tracking, Qt reports moves only while a button is held, and the window would miss
    // plain hovering.
    setMouseTracking(true);
    setStyle(SharedListBelowStyle());
  }

  // The window is going: the box may still be hidden while its widget goes, and then tells
  // nobody.
  void Detach() { m_owner = nullptr; }

  void showPopup() override {
    if (!m_owner) return QComboBox::showPopup();
    // The flag and the notification come before the list is shown, so the parent can still fill it
    // in its CBN_DROPDOWN handler.
    m_owner->m_dropped = true;
    m_owner->NotifyParent(CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // Qt may also call this with no list open; the flag lets through one CBN_CLOSEUP for each
    // opening.
    if (!m_owner || !m_owner->m_dropped) return;
    m_owner->m_dropped = false;
    m_owner->NotifyParent(CBN_CLOSEUP);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base call has finished its own painter by the time it returns, which the device context
    // needs before it can open another on this widget.
    QComboBox::paintEvent(event);
    if (!m_owner) return;
    CDC dc(this);
    m_owner->PaintOver(&dc);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    QComboBox::mouseMoveEvent(event);
    if (!m_owner) return;
    const QPoint p = event->position().toPoint();
    // The box lies at the window's origin, so its coordinates are the window's client coordinates.
    // The casts keep the sign within 16 bits: -3 travels as 0xFFFD.
    m_owner->Dispatch(WM_MOUSEMOVE, 0, MAKELPARAM(WORD(SHORT(p.x())), WORD(SHORT(p.y()))));
  }

 private:
  CComboBox* m_owner;
};

CComboBox::~CComboBox() {
  if (m_box) m_box->Detach();
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WM_CREATE runs inside this call, before the box exists.
  if (!CreateEx(0, QStringLiteral("ComboBox"), {}, style, rect, parent, id)) return FALSE;
  m_box = new Box(this, Widget());
  m_box->setEditable((style & 0x3) == CBS_DROPDOWN);
  m_box->setGeometry(0, 0, Widget()->width(), Widget()->height());
  KeepFieldHeight();
  m_box->show();
  // Tab stops and clicks on the window reach the box.
  m_box->setFocusPolicy(ControlFocusPolicy());
  Widget()->setFocusProxy(m_box);
  // Qt emits activated, and textEdited below, for the user's actions only, so SetCurSel and
  // SetEditText notify nobody.
  QObject::connect(m_box, &QComboBox::activated, m_box, [this](int) { NotifyParent(CBN_SELCHANGE); });
  if (QLineEdit* edit = m_box->lineEdit())
    QObject::connect(edit, &QLineEdit::textEdited, m_box, [this](const QString&) { NotifyParent(CBN_EDITCHANGE); });
  return TRUE;
}

QComboBox* CComboBox::GetComboBox() const { return m_box; }

// The larger of the height set through SetItemHeight and what the current font needs.
int CComboBox::FieldHeight() const {
  if (!m_box) return 0;
  return std::max(m_box->minimumHeight(), m_box->fontMetrics().height() + kFieldPadding);
}

// True when the window was shrunk. A window created 200 high with a field of 22 is resized to 22;
// the WM_SIZE that follows finds nothing to shrink and gets false, which ends the recursion.
bool CComboBox::KeepFieldHeight() {
  const DWORD kind = GetStyle() & 0x3;
  if (!m_box || (kind != CBS_DROPDOWN && kind != CBS_DROPDOWNLIST)) return false;
  const int field = FieldHeight();
  if (!Widget() || Widget()->height() <= field) return false;
  Widget()->resize(Widget()->width(), field);
  m_box->setGeometry(0, 0, Widget()->width(), field);
  return true;
}

void CComboBox::SetEditText(const QString& text) {
  if (m_box) m_box->setEditText(text);
}

void CComboBox::SetEditSel(int start, int end) {
  QLineEdit* line = m_box ? m_box->lineEdit() : nullptr;
  if (!line) return;
  const int size = int(line->text().size());
  // A negative end means the end of the text, and both ends are limited to it: in "abcde", 1 and
  // -1 select 4 characters from position 1.
  const int to = end < 0 ? size : std::min(end, size);
  const int from = std::min(start, to);
  line->setSelection(from, to - from);
}

int CComboBox::AddString(const QString& text) {
  if (!m_box) return CB_ERR;
  m_box->addItem(text);
  return m_box->count() - 1;
}

int CComboBox::InsertString(int index, const QString& text) {
  // An index equal to the count is accepted and appends, as a negative one does.
  if (!m_box || index > m_box->count()) return CB_ERR;
  if (index < 0) index = m_box->count();
  m_box->insertItem(index, text);
  return index;
}

int CComboBox::DeleteString(UINT index) {
  if (!m_box || int(index) >= m_box->count()) return CB_ERR;
  m_box->removeItem(int(index));
  // Answers how many items remain, not the index.
  return m_box->count();
}

void CComboBox::ResetContent() {
  if (m_box) m_box->clear();
}

int CComboBox::GetCount() const { return m_box ? m_box->count() : 0; }

int CComboBox::GetCurSel() const { return m_box ? m_box->currentIndex() : CB_ERR; }

int CComboBox::SetCurSel(int index) {
  if (!m_box) return CB_ERR;
  if (index < 0 || index >= m_box->count()) {
    // An index out of range clears the selection, so -1 serves for that although the answer is
    // CB_ERR.
    m_box->setCurrentIndex(-1);
    return CB_ERR;
  }
  m_box->setCurrentIndex(index);
  return index;
}

QString CComboBox::GetLBText(int index) const { return m_box ? m_box->itemText(index) : QString(); }

int CComboBox::SetItemData(int index, DWORD_PTR data) {
  if (!m_box || index < 0 || index >= m_box->count()) return CB_ERR;
  m_box->setItemData(index, QVariant::fromValue<quint64>(data));
  return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
  if (!m_box || index < 0 || index >= m_box->count()) return DWORD_PTR(CB_ERR);
  // An item that was never given data answers 0.
  return DWORD_PTR(m_box->itemData(index).toULongLong());
}

void CComboBox::ShowDropDown(BOOL show) {
  // Both calls below reach the overrides in Box, so opening or closing from code notifies the
  // parent as well.
  if (!m_box) return;
  if (show)
    m_box->showPopup();
  else
    m_box->hidePopup();
}

int CComboBox::SetItemHeight(int index, UINT height) {
  if (!m_box) return CB_ERR;
  // Index -1 means the field. The minimum height set here is what FieldHeight reads.
  if (index == -1) m_box->setMinimumHeight(int(height));
  return 0;
}

QString CComboBox::GetCurrentText() const { return m_box ? m_box->currentText() : QString(); }

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (KeepFieldHeight()) return 0;  // the resize comes back with the field's height
      if (m_box) m_box->setGeometry(0, 0, LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
      break;
    case CB_GETDROPPEDSTATE:
      return GetDroppedState();
    case CB_SETITEMHEIGHT:
      return SetItemHeight(int(wParam), UINT(lParam));
    case WM_DESTROY:
      m_box = nullptr;  // deleted with the window's widget
      m_dropped = false;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

/*
 * Keeps a multi-column list sortable by giving each added row a heap record with copies of its
 * cell texts and one caller value. The record's address sits in the row's native item data, which
 * the sort callback receives directly. The item data methods here therefore redirect callers to a
 * field of the record, and this class reaches the native slot through CListCtrl. Set the headings
 * before adding rows, because a new record gets as many texts as there are columns at that moment.
 * Records are freed when rows are deleted or the window is destroyed.
 */
#include "lookkit/sort_list.h"

#include <QLocale>

#include "reportlist/app_profile.h"

namespace {

constexpr int kMinimumColumnWidth = 60;

// An empty text passes too, so a blank first operand is compared as the number 0.
bool AllDigits(const QString& text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Checks the shape, not the calendar: 99/99/2024 passes. The length test comes first, so the fixed
// indexes stay in range.
bool IsDayMonthYear(const QString& text) {
  if (text.size() != 10 || text[2] != u'/' || text[5] != u'/') return false;
  for (int i = 0; i < 10; ++i)
    if (i != 2 && i != 5 && (text[i] < u'0' || text[i] > u'9')) return false;
  return true;
}

int Sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

CSortListCtrl::CSortListCtrl() { UseHeader(&m_header); }

CSortListCtrl::~CSortListCtrl() {
  // Destroying the window here, while the object is still a CSortListCtrl, lets WM_DESTROY reach
  // the override below that frees the records.
  if (m_hWnd) DestroyWindow();
}

int CSortListCtrl::CompareTexts(const QString& first, const QString& second, bool ascending) {
  if (AllDigits(first)) {
    // Compares by value: 9 against 10 gives -1, whereas text order would put 10 first.
    const int order = Sign(first.toLongLong() - second.toLongLong());
    return ascending ? order : -order;
  }
  const QString& a = ascending ? first : second;
  const QString& b = ascending ? second : first;
  if (IsDayMonthYear(first)) {
    // Each pair is offset and length, taken as year, month, day. 31/12/2023 against 01/01/2024 is
    // settled by the year, before the day is looked at.
    for (const auto& [from, size] : {std::pair{6, 4}, std::pair{3, 2}, std::pair{0, 2}}) {
      const int order = Sign(a.mid(from, size).toInt() - b.mid(from, size).toInt());
      if (order) return order;
    }
    return 0;
  }
  return Sign(QString::localeAwareCompare(a, b));
}

int CSortListCtrl::CALLBACK_Compare(LPARAM first, LPARAM second, LPARAM list) {
  const auto* self = reinterpret_cast<const CSortListCtrl*>(list);
  const auto* a = reinterpret_cast<const RowRecord*>(first);
  const auto* b = reinterpret_cast<const RowRecord*>(second);
  if (!a || !b) return 0;
  const int column = self->m_sortColumn;
  const QString empty;
  // A row without a text for the sort column takes part as an empty text.
  const QString& ta = column >= 0 && column < a->texts.size() ? a->texts[column] : empty;
  const QString& tb = column >= 0 && column < b->texts.size() ? b->texts[column] : empty;
  return CompareTexts(ta, tb, self->m_ascending);
}

// Reads caption and width pairs: "Name,120;Date,80" adds two columns. Reading stops when no comma
// is left, so a trailing semicolon adds nothing.
BOOL CSortListCtrl::SetHeadings(const QString& headings) {
  QString rest = headings;
  for (;;) {
    const int comma = int(rest.indexOf(u','));
    if (comma < 0) return TRUE;
    const QString caption = rest.left(comma);
    rest = rest.mid(comma + 1);
    const int semicolon = int(rest.indexOf(u';'));
    const int width = (semicolon < 0 ? rest : rest.left(semicolon)).toInt();
    const int inserted = InsertColumn(m_columnCount, caption, LVCFMT_LEFT, width);
    ++m_columnCount;
    if (inserted == -1) return FALSE;
    if (semicolon < 0) return TRUE;
    rest = rest.mid(semicolon + 1);
  }
}

int CSortListCtrl::AddItem(int image, const QStringList& texts) {
  const int row = InsertItem(GetItemCount(), texts.value(0), image);
  if (row < 0) return -1;
  QStringList kept;
  // Missing entries become empty texts, so the record holds exactly one text per column even when
  // the caller passes fewer.
  for (int column = 0; column < m_columnCount; ++column) {
    kept << texts.value(column);
    if (column > 0) CListCtrl::SetItemText(row, column, texts.value(column));
  }
  SetTextArray(row, kept);
  return row;
}

BOOL CSortListCtrl::SetTextArray(int row, const QStringList& texts) {
  auto* record = new RowRecord{texts, 0};
  // Must be the base method: the one in this class writes into an existing record. On success the
  // row owns the record.
  if (!CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(record))) {
    delete record;
    return FALSE;
  }
  return TRUE;
}

CSortListCtrl::RowRecord* CSortListCtrl::GetTextArray(int row) {
  return reinterpret_cast<RowRecord*>(CListCtrl::GetItemData(row));
}

void CSortListCtrl::FreeItemMemory(int row) {
  delete GetTextArray(row);
  CListCtrl::SetItemData(row, 0);
}

BOOL CSortListCtrl::SetItemText(int row, int column, const QString& text) {
  if (!CListCtrl::SetItemText(row, column, text)) return FALSE;
  RowRecord* record = GetTextArray(row);
  // Keeps the copy in step with the display, since sorting reads the copy.
  if (record && column >= 0 && column < record->texts.size()) record->texts[column] = text;
  return TRUE;
}

BOOL CSortListCtrl::SetItemData(int row, DWORD_PTR value) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  RowRecord* record = GetTextArray(row);
  if (!record) return FALSE;
  record->user = value;
  return TRUE;
}

DWORD_PTR CSortListCtrl::GetItemData(int row) {
  const RowRecord* record = row >= 0 && row < GetItemCount() ? GetTextArray(row) : nullptr;
  return record ? record->user : 0;
}

BOOL CSortListCtrl::DeleteItem(int row) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  // The record goes first, because after the base call this index means another row or none.
  FreeItemMemory(row);
  return CListCtrl::DeleteItem(row);
}

BOOL CSortListCtrl::DeleteAllItems() {
  for (int row = 0; row < GetItemCount(); ++row) FreeItemMemory(row);
  return CListCtrl::DeleteAllItems();
}

void CSortListCtrl::Sort(int column, BOOL ascending) {
  // Column and direction are stored before sorting, because the callback reads them through the
  // pointer passed to SortItems.
  m_sortColumn = column;
  m_ascending = ascending;
  m_header.SetSortArrow(column, ascending);
  SortItems(&CSortListCtrl::CALLBACK_Compare, reinterpret_cast<DWORD_PTR>(this));
}

void CSortListCtrl::SaveColumnInfo() {
  QByteArray record;
  m_header.Serialize(record, true);
  if (!lookkit::profile::WriteProfileBinary(QStringLiteral("ListCtrls"), QString::number(GetDlgCtrlID()), record))
    qWarning("The column widths of list %d could not be saved", GetDlgCtrlID());
}

void CSortListCtrl::LoadColumnInfo() {
  std::optional<QByteArray> record =
      lookkit::profile::GetProfileBinary(QStringLiteral("ListCtrls"), QString::number(GetDlgCtrlID()));
  if (!record || record->isEmpty()) return;
  m_header.Serialize(*record, false);
  m_header.Invalidate();
}

BOOL CSortListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && header->code == LVN_COLUMNCLICK) {
    const int column = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
    // A new column starts ascending and a repeated click flips the direction. With column 2
    // ascending, clicking 2 gives descending and clicking 3 gives ascending.
    if (m_sortEnabled) Sort(column, column != m_sortColumn || !m_ascending);
    *result = 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

BOOL CSortListCtrl::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMHEADERW*>(lParam);
  // Answering TRUE to this notification refuses the change, so dragging stops at the minimum: a
  // width of 59 is rejected, 60 is accepted.
  if ((nm->hdr.code == HDN_ITEMCHANGINGW || nm->hdr.code == HDN_ITEMCHANGINGA) && nm->pitem &&
      (nm->pitem->mask & HDI_WIDTH) && nm->pitem->cxy < kMinimumColumnWidth) {
    *result = TRUE;
    return TRUE;
  }
  return FALSE;
}

LRESULT CSortListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Records are freed before the base class handles the message, while the rows can still be read.
  if (message == WM_DESTROY)
    for (int row = 0; row < GetItemCount(); ++row) FreeItemMemory(row);
  return CListCtrl::WindowProc(message, wParam, lParam);
}

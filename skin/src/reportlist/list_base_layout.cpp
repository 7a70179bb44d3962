/*
 * Packs a list's column layout into 8 bytes plus 9 for each column, and puts such a block back.
 * Apply checks the whole block before it touches the list, so a damaged one leaves the list as it
 * was. The empty array that Encode gives for a list without columns counts as a foreign layout and
 * is skipped.
 */
#include "reportlist/list_base_layout.h"

#include <vector>

#include <QtEndian>

#include "port/ui/list_ctrl.h"
#include "reportlist/list_base_records.h"

QByteArray CListBase::SavedLayout::Encode(const CListBase& base) {
  const int n = base.GetColumnCount();
  if (n == 0) return {};
  QByteArray state(8 + 9 * n, 0);
  char* p = state.data();
  qToLittleEndian<qint32>(n, p);
  qToLittleEndian<qint32>(base.m_sortColumn, p + 4);
  for (int k = 0; k < n; ++k) {
    const ColumnRecord& c = *base.m_columns[std::size_t(k)];
    char* at = p + 8 + 9 * k;
    // A column that cannot be hidden is stored as shown, whatever its visible flag says.
    at[0] = char(c.hideable ? c.visible : 1);
    const int width = base.Shown(k) ? int(base.m_list->SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(k), 0)) : c.width;
    qToLittleEndian<qint32>(width, at + 1);
    qToLittleEndian<qint32>(c.order, at + 5);
  }
  return state;
}

int CListBase::SavedLayout::Apply(CListBase& base, const QByteArray& state) {
  const int n = base.GetColumnCount();
  if (state.size() < 8 || state.size() != 8 + 9 * qsizetype(n) || qFromLittleEndian<qint32>(state.constData()) != n)
    return 1;
  const char* p = state.constData();
  const int sortColumn = qFromLittleEndian<qint32>(p + 4);
  if (std::abs(sortColumn) > n) return 0;
  std::vector<int> order(std::size_t(n), 0);
  for (int k = 0; k < n; ++k) {
    order[std::size_t(k)] = qFromLittleEndian<qint32>(p + 8 + 9 * k + 5);
    if (order[std::size_t(k)] < 0 || order[std::size_t(k)] >= n) return 0;
  }
  // No duplicate among n values in 0..n-1 means each position is taken once, so the inversion
  // below fills each slot.
  std::vector<bool> seen(std::size_t(n), false);
  for (const int o : order) {
    if (seen[std::size_t(o)]) return 0;
    seen[std::size_t(o)] = true;
  }
  base.SetSortColumn(sortColumn);
  for (int k = 0; k < n; ++k) {
    const ColumnRecord& c = *base.m_columns[std::size_t(k)];
    const bool show = p[8 + 9 * k] != 0;
    // A fixed column can be brought back but not hidden by a layout; hideable is 1 only during the
    // call.
    if ((c.hideable || !c.visible) && show != bool(c.visible)) {
      ColumnRecord& w = *base.m_columns[std::size_t(k)];
      const BYTE hideable = w.hideable;
      w.hideable = 1;
      base.ShowColumn(k, show);
      w.hideable = hideable;
    }
    const int width = qFromLittleEndian<qint32>(p + 8 + 9 * k + 1) & 0xFFFF;
    base.m_list->SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(k), MAKELPARAM(WORD(width), 0));
  }
  std::vector<int> columns(std::size_t(n), 0);
  // Turns positions by column into columns by position: order {2, 0, 1} gives {1, 2, 0}.
  for (int k = 0; k < n; ++k) columns[std::size_t(order[std::size_t(k)])] = k;
  base.m_list->SendMessage(LVM_SETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(columns.data()));
  return 1;
}

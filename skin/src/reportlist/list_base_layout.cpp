// CListBase: the column layout saved in the application's profile.
#include <QtEndian>

#include "lookkit/list_base.h"
#include "port/ui/list_ctrl.h"
#include "reportlist/app_profile.h"
#include "reportlist/list_base_records.h"

QByteArray CListBase::GetState() const {
  const int n = GetColumnCount();
  if (n == 0) return {};
  QByteArray state(8 + 9 * n, 0);
  char* p = state.data();
  qToLittleEndian<qint32>(n, p);
  qToLittleEndian<qint32>(m_sortColumn, p + 4);
  for (int k = 0; k < n; ++k) {
    const ColumnRecord& c = *m_columns[std::size_t(k)];
    char* at = p + 8 + 9 * k;
    at[0] = char(c.hideable ? c.visible : 1);
    const int width = shown(k) ? int(m_list->SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(k), 0)) : c.width;
    qToLittleEndian<qint32>(width, at + 1);
    qToLittleEndian<qint32>(c.order, at + 5);
  }
  return state;
}

int CListBase::SetState(const QByteArray& state) {
  const int n = GetColumnCount();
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
  std::vector<bool> seen(std::size_t(n), false);
  for (const int o : order) {
    if (seen[std::size_t(o)]) return 0;
    seen[std::size_t(o)] = true;
  }
  SetSortColumn(sortColumn);
  for (int k = 0; k < n; ++k) {
    const ColumnRecord& c = *m_columns[std::size_t(k)];
    const bool show = p[8 + 9 * k] != 0;
    if ((c.hideable || !c.visible) && show != bool(c.visible)) {
      ColumnRecord& w = *m_columns[std::size_t(k)];
      const BYTE hideable = w.hideable;
      w.hideable = 1;
      ShowColumn(k, show);
      w.hideable = hideable;
    }
    const int width = qFromLittleEndian<qint32>(p + 8 + 9 * k + 1) & 0xFFFF;
    m_list->SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(k), MAKELPARAM(WORD(width), 0));
  }
  std::vector<int> columns(std::size_t(n), 0);
  for (int k = 0; k < n; ++k) columns[std::size_t(order[std::size_t(k)])] = k;
  m_list->SendMessage(LVM_SETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(columns.data()));
  return 1;
}

int CListBase::SaveState(const QString& section, const QString& entry) const {
  const QByteArray state = GetState();
  if (state.isEmpty()) return 0;
  return lookkit::profile::WriteProfileBinary(section, entry, state) ? 1 : 0;
}

int CListBase::RestoreState(const QString& section, const QString& entry) {
  if (GetColumnCount() == 0) return 0;
  const std::optional<QByteArray> state = lookkit::profile::GetProfileBinary(section, entry);
  if (!state || state->isEmpty()) return 0;
  return SetState(*state);
}

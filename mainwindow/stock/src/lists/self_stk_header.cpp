#include "lists/self_stk_header.h"

#include "interfaces/homedeck.h"
#include "interfaces/storage_registry.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {
constexpr int kFewestColumns = 3;
}

void CSelfStkHeader::LoadColInfo() {
  const auto stored = OpenStoredColumns(FindService<IIMRegistry>(m_services).get());
  if (!m_columns.LoadColInfo(stored.get())) m_columns.ShowCatalogue();
  Relayout();
}

bool CSelfStkHeader::SaveColInfo() {
  const auto stored = OpenStoredColumns(FindService<IIMRegistry>(m_services).get());
  return m_columns.SaveColInfo(stored.get());
}

void CSelfStkHeader::Relayout() {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  m_columns.LayoutColumns(client);
}

void CSelfStkHeader::ClickColumn(int index) {
  if (index < 0 || index >= m_columns.GetColumnCount()) return;
  m_sortState = m_columns.GetSortColumn() == index ? (m_sortState + 1) % 3 : kSortDown;
  if (m_columns.GetColumn(index).wColKey == kNameColumnKey) {
    m_sortState = kCustomOrder;
    m_columns.SetSortColumn(SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), kNameColumnKey));
  } else {
    m_columns.SetSortColumn(index);
  }
  if (resortPages) resortPages();
  if (GetSafeHwnd()) Invalidate();
}

bool CSelfStkHeader::ToggleColumn(int item) {
  const auto& catalogue = m_columns.Catalogue();
  if (item < 0 || item >= static_cast<int>(catalogue.size()) || !catalogue[item].bCanDel) return false;
  const int shown = SelfStkColumnSet::FindColumnByKey(m_columns.Shown(), catalogue[item].wColKey);
  bool changed = false;
  if (shown < 0) {
    changed = m_columns.AddColumn(catalogue[item]);
  } else if (m_columns.GetColumnCount() > kFewestColumns) {
    changed = m_columns.RemoveColumn(shown);
  } else if (const auto manager = FindService<IHomedeckMgr>(m_services)) {
    manager->ShowMessageBox(u"提示"_s, u"指标不能少于3列!"_s, kBoxOk, nullptr);
  }
  if (changed) {
    Relayout();
    SaveColInfo();
  }
  return changed;
}

LRESULT CSelfStkHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE: {
      const LRESULT done = CWnd::WindowProc(message, wParam, lParam);
      Relayout();
      return done;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace homedeck::stock

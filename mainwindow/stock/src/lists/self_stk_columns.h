// The own-stock list's column set: the catalogue of columns it can show, the columns shown
// in screen order, their pixel positions, and their stored form.
#pragma once

#include <array>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;
struct IIMRegistry;

namespace homedeck::stock {

inline constexpr UINT kColumnTextFormat = 0x8024;    // end ellipsis, single line, centred vertically
inline constexpr UINT kColumnFigureFormat = 0x8026;  // the same, right-aligned
inline constexpr int kMaxShownColumns = 32;
inline constexpr int kColumnRowHeight = 32;
inline constexpr WORD kNameColumnKey = 0;  // the custom order: sorting by it sorts nothing

struct tagSelfStkColInfo {
  BOOL bCanMove = 1;
  BOOL bCanDel = 0;
  QString strTxt;
  QString strTip;
  QString strMaxTextExtent;
  WORD wColKey = 0;
  WORD nWidth = 0;
  BOOL bSort = 0;
  UINT nItemTxtFormat = kColumnTextFormat;
};

class ZV_TEST_API SelfStkColumnSet {
 public:
  using Columns = std::vector<tagSelfStkColInfo>;

  SelfStkColumnSet();

  const Columns& Catalogue() const { return m_catalogue; }
  const Columns& Shown() const { return m_shown; }
  // Shows every catalogue column, in catalogue order.
  void ShowCatalogue();

  int GetColumnCount() const { return static_cast<int>(m_shown.size()); }
  // A copy of a shown column, or the default record (and false) outside the list.
  tagSelfStkColInfo GetColumn(int index, bool* shown = nullptr) const;
  static int FindColumnByKey(const Columns& list, WORD key);
  int GetSortColumn() const;
  void SetSortColumn(int index);
  void MoveColumn(int from, int to);
  bool RemoveColumn(int index);
  // Shows a catalogue column again next to the shown columns that precede it in the
  // catalogue; false when it is not in the catalogue, already shown or no column fits.
  bool AddColumn(const tagSelfStkColInfo& column);

  // Lays the shown columns edge to edge from the client rectangle's left edge.
  void LayoutColumns(const CRect& client);
  int HitTestColumn(int x, int y) const;
  CRect GetColumnRect(int index) const;
  // The column lies wholly inside the client rectangle.
  bool IsColumnVisible(int index) const;
  bool HasOverflow() const;
  int GetOverflowWidth() const;

  static ComPtr<IBaseData> ColumnToData(const tagSelfStkColInfo& column);
  static void ColumnFromData(tagSelfStkColInfo& column, IBaseData* data);
  // Replaces the shown columns with a stored set (at most 32 of them); false when the set is
  // missing or empty, which leaves no column shown.
  bool LoadColInfo(IBaseArray* stored);
  // Replaces a stored set with the shown columns; false when nothing was written.
  bool SaveColInfo(IBaseArray* stored) const;

 private:
  Columns m_catalogue;
  Columns m_shown;
  CRect m_client;
  std::array<LONG, kMaxShownColumns> m_lefts{};
  std::array<LONG, kMaxShownColumns> m_rights{};
};

// The stored column set in the local registry, created empty when missing; null without a
// registry.
ZV_TEST_API ComPtr<IBaseArray> OpenStoredColumns(IIMRegistry* registry);

}  // namespace homedeck::stock

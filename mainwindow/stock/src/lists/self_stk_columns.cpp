/*
 * Keeps the fixed catalogue of columns apart from the list of columns shown, and converts the
 * shown ones to and from stored records. The shown order is the vector's order, and pixel edges
 * sit in two arrays under the same indexes. LayoutColumns fills those arrays, so it has to run
 * again after a load, move, add or remove before hit tests, rectangles or overflow figures are
 * right. The arrays are fixed in size, which is why both LoadColInfo and AddColumn stop at
 * kMaxShownColumns.
 */
#include "lists/self_stk_columns.h"

#include <algorithm>
#include <map>

#include "interfaces/storage_registry.h"
#include "shared/base_data.h"
#include "shared/setting_records.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {

constexpr WORD kCatalogueWidth = 73;

tagSelfStkColInfo CatalogueEntry(WORD key, const QString& text, const QString& tip, const QString& sample, BOOL canMove,
                                 UINT format) {
  tagSelfStkColInfo column;
  column.bCanMove = canMove;
  column.bCanDel = canMove;  // the movable figure columns are also the ones the menu hides
  column.strTxt = text;
  column.strTip = tip;
  column.strMaxTextExtent = sample;
  column.wColKey = key;
  column.nWidth = kCatalogueWidth;
  column.nItemTxtFormat = format;
  return column;
}

}  // namespace

// The order here matters: AddColumn places a returning column by it, and the header's menu uses
// catalogue positions as its command numbers. Keys identify columns in stored sets, so a changed
// key would no longer match what was saved.
SelfStkColumnSet::SelfStkColumnSet() {
  m_catalogue = {
      CatalogueEntry(0, u"简  称"_s, u"点击可恢复自定义排序"_s, u"飞乐音响"_s, 0, kColumnTextFormat),
      CatalogueEntry(1, u"现  价"_s, u"最新的成交价"_s, u"1234.00"_s, 0, kColumnFigureFormat),
      CatalogueEntry(2, u"涨  幅"_s, u"和昨天的收盘价相比，涨跌的比例"_s, u"+99.00%"_s, 1, kColumnFigureFormat),
      CatalogueEntry(4, u"换  手"_s, u"当天成交的股数占总流通股数的百分比"_s, u"99.00%"_s, 1, kColumnFigureFormat),
      CatalogueEntry(7, u"量  比"_s,
                     u"当天每分钟平均成交量与前五天内每分钟平均成交量的比，能够真实地反映盘口成交异动及其力度"_s,
                     u"9.99"_s, 1, kColumnFigureFormat),
      CatalogueEntry(
          8, u"均  价"_s,
          u"当前每一股的平均成交价（当前盘口总成交额％盘口总成交量），可精确统计出当前所有参与者的综合持仓成本"_s,
          u"1234.00"_s, 1, kColumnFigureFormat),
  };
}

void SelfStkColumnSet::ShowCatalogue() { m_shown = m_catalogue; }

tagSelfStkColInfo SelfStkColumnSet::GetColumn(int index, bool* shown) const {
  const bool inside = index >= 0 && index < GetColumnCount();
  if (shown) *shown = inside;
  return inside ? m_shown[index] : tagSelfStkColInfo{};
}

int SelfStkColumnSet::FindColumnByKey(const Columns& list, WORD key) {
  const auto it = std::find_if(list.begin(), list.end(), [key](const auto& c) { return c.wColKey == key; });
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int SelfStkColumnSet::GetSortColumn() const {
  const auto it = std::find_if(m_shown.begin(), m_shown.end(), [](const auto& c) { return c.bSort != 0; });
  return it == m_shown.end() ? -1 : static_cast<int>(it - m_shown.begin());
}

// An index outside the list, such as -1, clears the flag on every column.
void SelfStkColumnSet::SetSortColumn(int index) {
  for (int i = 0; i < GetColumnCount(); ++i) m_shown[i].bSort = i == index;
}

// Shifts the columns between the two places by one and keeps the order of the rest. In A B C D,
// moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C. The copy is taken first because
// the shift overwrites the source slot.
void SelfStkColumnSet::MoveColumn(int from, int to) {
  const int count = GetColumnCount();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  const tagSelfStkColInfo moved = m_shown[from];
  if (from < to)
    std::move(m_shown.begin() + from + 1, m_shown.begin() + to + 1, m_shown.begin() + from);
  else
    std::move_backward(m_shown.begin() + to, m_shown.begin() + from, m_shown.begin() + from + 1);
  m_shown[to] = moved;
}

bool SelfStkColumnSet::RemoveColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return false;
  m_shown.erase(m_shown.begin() + index);
  return true;
}

bool SelfStkColumnSet::AddColumn(const tagSelfStkColInfo& column) {
  const int place = FindColumnByKey(m_catalogue, column.wColKey);
  if (place < 0 || FindColumnByKey(m_shown, column.wColKey) >= 0 || GetColumnCount() >= kMaxShownColumns) return false;
  // The place is the number of shown columns that come earlier in the catalogue. With keys 0, 1, 2
  // and 8 shown, adding key 7 counts three and inserts it at index 3, before 8. If the user has
  // reordered the columns, this is still a count, not a search for a neighbour.
  const int before =
      static_cast<int>(std::count_if(m_catalogue.begin(), m_catalogue.begin() + place,
                                     [this](const auto& c) { return FindColumnByKey(m_shown, c.wColKey) >= 0; }));
  // The record comes from the catalogue, not from the caller's argument, of which only the key is
  // used.
  m_shown.push_back(m_catalogue[place]);
  MoveColumn(GetColumnCount() - 1, before);
  return true;
}

// Each column's right edge is the next one's left edge: two columns of 73 from left edge 0 span 0
// to 73 and 73 to 146.
void SelfStkColumnSet::LayoutColumns(const CRect& client) {
  m_client = client;
  LONG x = client.left;
  for (int i = 0; i < GetColumnCount(); ++i) {
    m_lefts[i] = x;
    x += m_shown[i].nWidth;
    m_rights[i] = x;
  }
}

int SelfStkColumnSet::HitTestColumn(int x, int y) const {
  // The left edge belongs to a column and the right edge to its neighbour, so a point on a border
  // hits one column only.
  if (y > kColumnRowHeight) return -1;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (m_lefts[i] <= x && x < m_rights[i]) return i;
  return -1;
}

CRect SelfStkColumnSet::GetColumnRect(int index) const {
  if (index < 0 || index >= GetColumnCount()) return {};
  return {m_lefts[index], 0, m_rights[index], kColumnRowHeight};
}

// Checking the right edge is enough, as the layout starts at the client's left edge.
bool SelfStkColumnSet::IsColumnVisible(int index) const {
  return index >= 0 && index < GetColumnCount() && m_rights[index] <= m_client.right;
}

bool SelfStkColumnSet::HasOverflow() const {
  for (int i = 0; i < GetColumnCount(); ++i)
    if (m_rights[i] > m_client.right) return true;
  return false;
}

// The width by which the columns exceed the client area, negative when there is room to spare. Six
// columns of 73 in a client from 0 to 400 end at 438 and give 38.
int SelfStkColumnSet::GetOverflowWidth() const {
  if (m_shown.empty()) return m_client.left - m_client.right;
  return m_client.left + m_rights[GetColumnCount() - 1] - m_client.right - m_lefts[0];
}

// The chain stops at the first write that fails and the result is then null, so a half-filled
// record is never handed out.
ComPtr<IBaseData> SelfStkColumnSet::ColumnToData(const tagSelfStkColInfo& column) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  const bool written =
      SUCCEEDED(data->SetBool(u"bCanMove", column.bCanMove)) && SUCCEEDED(data->SetBool(u"bCanDel", column.bCanDel)) &&
      SUCCEEDED(data->SetStr(u"strTxt", BaseData::Wide(column.strTxt))) &&
      SUCCEEDED(data->SetStr(u"strTip", BaseData::Wide(column.strTip))) &&
      SUCCEEDED(data->SetStr(u"strMaxTextExtent", BaseData::Wide(column.strMaxTextExtent))) &&
      SUCCEEDED(data->SetWord(u"wColKey", column.wColKey)) && SUCCEEDED(data->SetWord(u"nWidth", column.nWidth)) &&
      SUCCEEDED(data->SetBool(u"bSort", column.bSort)) &&
      SUCCEEDED(data->SetDword(u"nItemTxtFormat", column.nItemTxtFormat));
  return written ? data : ComPtr<IBaseData>{};
}

void SelfStkColumnSet::ColumnFromData(tagSelfStkColInfo& column, IBaseData* data) {
  column = {};
  if (!data) return;
  (void)data->GetBool(u"bCanMove", &column.bCanMove);
  (void)data->GetBool(u"bCanDel", &column.bCanDel);
  BaseData::GetStr(data, u"strTxt", column.strTxt);
  BaseData::GetStr(data, u"strTip", column.strTip);
  BaseData::GetStr(data, u"strMaxTextExtent", column.strMaxTextExtent);
  (void)data->GetWord(u"wColKey", &column.wColKey);
  (void)data->GetWord(u"nWidth", &column.nWidth);
  (void)data->GetBool(u"bSort", &column.bSort);
  DWORD format = column.nItemTxtFormat;
  if (SUCCEEDED(data->GetDword(u"nItemTxtFormat", &format))) column.nItemTxtFormat = format;
}

bool SelfStkColumnSet::LoadColInfo(IBaseArray* stored) {
  // Cleared before the checks, so that a missing set leaves no column shown and the caller can
  // fall back on the catalogue.
  m_shown.clear();
  UINT count = 0;
  if (!stored || FAILED(stored->GetCount(&count))) return false;
  std::map<WORD, const tagSelfStkColInfo*> byKey;
  for (const auto& column : m_catalogue) byKey.emplace(column.wColKey, &column);
  // The position arrays hold 32 columns: a longer stored set keeps its first 32.
  for (UINT i = 0; i < std::min<UINT>(count, kMaxShownColumns); ++i) {
    tagSelfStkColInfo column;
    ComPtr<IBaseData> item;
    if (SUCCEEDED(stored->GetData(i, item.Put())) && item) ColumnFromData(column, item.get());
    // For keys in the catalogue, text, tip and width come from there, so stored copies of these
    // have no effect; order, sort flag, format and the move and delete flags come from the store.
    // A column with an unknown key keeps all its stored fields.
    if (const auto known = byKey.find(column.wColKey); known != byKey.end()) {
      column.strTxt = known->second->strTxt;
      column.strTip = known->second->strTip;
      column.nWidth = known->second->nWidth;
    }
    m_shown.push_back(column);
  }
  return count > 0;
}

bool SelfStkColumnSet::SaveColInfo(IBaseArray* stored) const {
  if (!stored) return false;
  // All records are built before the stored set is cleared, so a failure while building them
  // cannot lose it. With no column shown, the stored set is cleared and the result is false.
  std::vector<ComPtr<IBaseData>> items;
  for (const auto& column : m_shown) {
    ComPtr<IBaseData> item = ColumnToData(column);
    if (!item) return false;  // out of memory: the stored set stays as it was
    items.push_back(std::move(item));
  }
  if (FAILED(stored->Clear())) return false;
  for (const auto& item : items)
    if (FAILED(stored->AddData(item.get()))) return false;
  return !items.empty();
}

ComPtr<IBaseArray> OpenStoredColumns(IIMRegistry* registry) {
  const ComPtr<IIMRegistryKey> key =
      SettingRecords::OpenKey(registry, u"CSelfStkHeader", REG_SCOPE_CURRENTUSER, u"CSelfStkHeader");
  return SettingRecords::OpenArray(key.get(), u"ColInfo");
}

}  // namespace homedeck::stock

// CListBase: the item layer (records with the application's data and every sub-item),
// sorting with the application's comparison, display texts and label editing.
#include <algorithm>

#include "lookkit/list_base.h"
#include "lookkit/list_tip_window.h"
#include "port/ui/list_ctrl.h"
#include "reportlist/list_base_records.h"

namespace {

// Keeps an ItemRecord for each inserted item, with the application's data and the text, image and
// indent of every sub-item, including columns that are not shown. The control's own lParam holds
// the record pointer, and the handlers swap it for the application's value whenever an item,
// comparison or notification crosses over. Shown texts are normally given to the control as
// callbacks, so it asks OnGetdispinfo, which answers from the record or forwards to the parent.
// m_allRecords owns the records and proves a pointer valid before it is used. Calls through
// Default reach the control with physical columns, while the handlers take logical ones.
void copyOut(const QString& text, LPWSTR buffer, int size) {
  if (!buffer || buffer == LPSTR_TEXTCALLBACKW || size <= 0) return;
  const auto count = std::min<qsizetype>(text.size(), size - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), count, buffer);
  buffer[count] = 0;
}

}  // namespace

// Finds an item's record, or null when the index is bad or the stored value is no known record. It
// asks through Default, because OnGetItem would return the application's data instead of the
// pointer.
CListBase::ItemRecord* CListBase::record(int item) const {
  LVITEMW query;
  query.mask = LVIF_PARAM;
  query.iItem = item;
  if (!const_cast<CListBase*>(this)->Default(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return nullptr;
  auto* r = reinterpret_cast<ItemRecord*>(query.lParam);
  // The pointer is only compared, not followed, until it is found in m_allRecords. The search is
  // linear, so looking up every item of a long list is costly.
  return std::find(m_allRecords.begin(), m_allRecords.end(), r) != m_allRecords.end() ? r : nullptr;
}

// Builds the record first, then inserts a copy of the item whose lParam points to it. Returns the
// new index, or -1 on failure with the record freed again.
LRESULT CListBase::OnInsertItem(WPARAM, LPARAM lParam) {
  const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
  if (!given || given->iItem < 0) return -1;
  auto* r = new ItemRecord;
  // There is always at least one sub-item, so the label can be stored even before any column
  // exists.
  r->subItems.resize(std::size_t(std::max(1, GetColumnCount())));
  if (given->mask & LVIF_PARAM) r->data = given->lParam;
  SubItem& first = r->subItems[0];
  first.set = true;
  if (given->mask & LVIF_TEXT) {
    first.callback = given->pszText == LPSTR_TEXTCALLBACKW;
    if (!first.callback && given->pszText) first.text = QString::fromUtf16(given->pszText);
  }
  if (given->mask & LVIF_IMAGE) first.image = given->iImage;
  if (given->mask & LVIF_INDENT) first.indent = given->iIndent;
  LVITEMW copy = *given;
  copy.mask |= LVIF_PARAM;
  copy.lParam = reinterpret_cast<LPARAM>(r);
  // The control normally gets the callback marker and the record keeps the text. In the sorted
  // style it gets the real text, which it needs to place the item.
  if ((copy.mask & LVIF_TEXT) && !sortedStyle()) copy.pszText = LPSTR_TEXTCALLBACKW;
  // Registered before the insertion because the control may send notifications during it, and
  // OnGetdispinfo accepts only records found in this list.
  m_allRecords.push_back(r);
  const LRESULT index = Default(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&copy));
  if (index == -1) {
    m_allRecords.pop_back();
    delete r;
    return -1;
  }
  refreshTips();
  return index;
}

LRESULT CListBase::OnDeleteItem(WPARAM wParam, LPARAM) {
  // Fetched before the deletion, since afterwards the same index belongs to the next item. The
  // record is freed only once the control no longer refers to it.
  ItemRecord* r = record(int(wParam));
  if (!Default(LVM_DELETEITEM, wParam, 0) || !r) return 0;
  m_allRecords.erase(std::find(m_allRecords.begin(), m_allRecords.end(), r));
  delete r;
  return 1;
}

LRESULT CListBase::OnDeleteAllItems(WPARAM, LPARAM) {
  const LRESULT result = Default(LVM_DELETEALLITEMS, 0, 0);
  // If the control refuses, its items still point to the records, so they must stay alive.
  if (result) {
    for (ItemRecord* r : m_allRecords) delete r;
    m_allRecords.clear();
  }
  return result;
}

// Updates the control for what it can show and the record for everything. A column that is out of
// range returns 0; an item without a record still returns 1 once the control has taken the change.
LRESULT CListBase::OnSetItem(WPARAM, LPARAM lParam) {
  const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
  if (!given || given->iItem < 0 || given->iSubItem < 0 || given->iSubItem >= std::max(1, GetColumnCount())) return 0;
  const int sub = given->iSubItem;
  const bool isShown = shown(sub);
  const bool more = (given->mask & ~UINT(LVIF_PARAM)) != 0;
  // A hidden column has no place in the control, so its text and image go to the record alone.
  // State belongs to the whole item, so for hidden column 0 it is still sent, to physical column
  // 0.
  if ((isShown && more) || (sub == 0 && (given->mask & LVIF_STATE))) {
    LVITEMW copy = *given;
    // The application's lParam must not reach the control, where it would overwrite the record
    // pointer. It is stored in r->data below.
    copy.mask &= ~UINT(LVIF_PARAM);
    if (!isShown) copy.mask &= LVIF_STATE;
    copy.iSubItem = isShown ? physicalIndex(sub) : 0;
    if ((copy.mask & LVIF_TEXT) && !sortedStyle()) copy.pszText = LPSTR_TEXTCALLBACKW;
    if (copy.mask && !Default(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&copy))) return 0;
  }
  ItemRecord* r = record(given->iItem);
  if (!r) return 1;
  if (given->mask & LVIF_PARAM) r->data = given->lParam;
  // A record's sub-item list is sized at insertion, so the index is checked against that record
  // and not only against the column count.
  if (sub < int(r->subItems.size()) && (given->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT))) {
    SubItem& s = r->subItems[std::size_t(sub)];
    s.set = true;
    if (given->mask & LVIF_IMAGE) s.image = given->iImage;
    if (given->mask & LVIF_INDENT) s.indent = given->iIndent;
    if (given->mask & LVIF_TEXT) {
      s.callback = given->pszText == LPSTR_TEXTCALLBACKW;
      // Callback and null texts both clear the stored string, so stale text cannot come back
      // later.
      s.text = s.callback || !given->pszText ? QString() : QString::fromUtf16(given->pszText);
    }
  }
  refreshTips();
  return 1;
}

LRESULT CListBase::OnSetItemText(WPARAM wParam, LPARAM lParam) {
  const auto* given = reinterpret_cast<const LVITEMW*>(lParam);
  if (!given) return 0;
  LVITEMW item;
  item.mask = LVIF_TEXT;
  item.iItem = int(wParam);
  item.iSubItem = given->iSubItem;
  item.pszText = given->pszText;
  return OnSetItem(0, reinterpret_cast<LPARAM>(&item));
}

// Answers with the application's data in place of the record pointer. Shown columns are read from
// the control and hidden ones from the record, while state always comes from the control.
LRESULT CListBase::OnGetItem(WPARAM, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  if (!item || item->iItem < 0 || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount())) return 0;
  const int sub = item->iSubItem;
  LVITEMW query = *item;
  if (shown(sub)) {
    query.iSubItem = physicalIndex(sub);
  } else {
    // For a hidden column only item-wide values can be asked of the control, and any physical
    // column serves for those, so 0 is used.
    query.mask &= LVIF_STATE | LVIF_PARAM;
    query.iSubItem = 0;
  }
  query.mask |= LVIF_PARAM;
  if (!Default(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return 0;
  const ItemRecord* r = record(item->iItem);
  if (item->mask & LVIF_STATE) item->state = query.state;
  if (item->mask & LVIF_PARAM) item->lParam = r ? r->data : 0;
  if (shown(sub)) {
    if (item->mask & LVIF_IMAGE) item->iImage = query.iImage;
    if (item->mask & LVIF_INDENT) item->iIndent = query.iIndent;
    // The marker means the control does not hold the text. The record's text is copied out, or the
    // marker is passed on when the application itself supplies the text. Real text needs no copy,
    // because query shares the caller's buffer.
    if ((item->mask & LVIF_TEXT) && query.pszText == LPSTR_TEXTCALLBACKW) {
      if (r && sub < int(r->subItems.size()) && !r->subItems[std::size_t(sub)].callback)
        copyOut(r->subItems[std::size_t(sub)].text, item->pszText, item->cchTextMax);
      else
        item->pszText = LPSTR_TEXTCALLBACKW;
    }
    return 1;
  }
  const SubItem* s = r && sub < int(r->subItems.size()) ? &r->subItems[std::size_t(sub)] : nullptr;
  if (item->mask & LVIF_IMAGE) item->iImage = s && s->set ? s->image : 0;
  if (item->mask & LVIF_INDENT) item->iIndent = s && s->set ? s->indent : 0;
  if (item->mask & LVIF_TEXT) copyOut(s ? s->text : QString(), item->pszText, item->cchTextMax);
  return 1;
}

// For a shown column the control fetches the text, asking for callback texts through the display
// notification. For a hidden one the record's text is used, which is empty if the application
// supplies it by callback.
LRESULT CListBase::OnGetItemText(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  if (!item || item->iSubItem < 0 || item->iSubItem >= std::max(1, GetColumnCount())) return 0;
  const int sub = item->iSubItem;
  if (shown(sub)) {
    LVITEMW copy = *item;
    copy.iSubItem = physicalIndex(sub);
    return Default(LVM_GETITEMTEXTW, wParam, reinterpret_cast<LPARAM>(&copy));
  }
  const ItemRecord* r = record(int(wParam));
  const QString text = r && sub < int(r->subItems.size()) ? r->subItems[std::size_t(sub)].text : QString();
  copyOut(text, item->pszText, item->cchTextMax);
  // Returns the length that fits beside the terminating zero: 10 characters with room for 5 give
  // 4.
  return std::min<LRESULT>(text.size(), std::max(0, item->cchTextMax - 1));
}

// A search by lParam cannot be left to the control, which holds record pointers, so the records'
// data is compared here. Other searches go straight through.
LRESULT CListBase::OnFindItem(WPARAM wParam, LPARAM lParam) {
  const auto* info = reinterpret_cast<const LVFINDINFOW*>(lParam);
  if (!info || !(info->flags & LVFI_PARAM)) return Default(LVM_FINDITEMW, wParam, lParam);
  const int start = int(wParam);
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  // The search begins after the start item, and -1 begins at item 0. With wrapping, 5 items and a
  // start of 3, the order is 4, then 0 to 3, so the start item is tested last.
  for (int i = start + 1; i < count; ++i)
    if (const ItemRecord* r = record(i); r && r->data == info->lParam) return i;
  if ((info->flags & LVFI_WRAP) && start >= 0)
    for (int i = 0; i <= start && i < count; ++i)
      if (const ItemRecord* r = record(i); r && r->data == info->lParam) return i;
  return -1;
}

// The control passes two record pointers; the application's comparison gets the data it stored,
// with its own parameter.
int CListBase::CompareFunc(LPARAM first, LPARAM second, LPARAM self) {
  const auto* base = reinterpret_cast<const CListBase*>(self);
  const auto* a = reinterpret_cast<const ItemRecord*>(first);
  const auto* b = reinterpret_cast<const ItemRecord*>(second);
  return base->m_compare(a ? a->data : 0, b ? b->data : 0, base->m_compareParam);
}

// Stores the application's comparison and sorts with CompareFunc, passing this object as the
// parameter so the comparison can be found again. m_sortIdle is false while the control is
// sorting.
LRESULT CListBase::OnSortItems(WPARAM wParam, LPARAM lParam) {
  m_compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
  m_compareParam = LPARAM(wParam);
  if (!m_compare) return 0;
  m_sortIdle = false;
  const LRESULT result =
      Default(LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&CListBase::CompareFunc));
  m_sortIdle = true;
  if (result) refreshTips();
  return result;
}

// Answers the control's request for display data. Text held in the record is returned directly;
// everything else goes to the parent with the logical column and the application's data.
BOOL CListBase::OnGetdispinfo(NMHDR* header, LRESULT* result) {
  // The flag stops the forwarded notification from being handled here again if it comes back
  // during the parent's call.
  if (m_insideDispInfo) return FALSE;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  const int logical = logicalIndex(info->item.iSubItem);
  const auto* r = reinterpret_cast<const ItemRecord*>(info->item.lParam);
  // The notification's lParam is checked before use, and an unknown value is treated as no record
  // and passed to the parent unchanged.
  if (std::find(m_allRecords.begin(), m_allRecords.end(), r) == m_allRecords.end()) r = nullptr;
  if (r && logical >= 0 && logical < int(r->subItems.size()) && !ownerData() && (info->item.mask & LVIF_TEXT)) {
    const SubItem& s = r->subItems[std::size_t(logical)];
    if (!s.callback) {
      copyOut(s.text, info->item.pszText, info->item.cchTextMax);
      *result = 0;
      return TRUE;
    }
  }
  const int physical = info->item.iSubItem;
  const LPARAM internal = info->item.lParam;
  info->item.iSubItem = logical;
  info->item.lParam = r ? r->data : internal;
  m_insideDispInfo = true;
  if (CWnd* parent = m_list->GetParent())
    *result = parent->SendMessage(WM_NOTIFY, WPARAM(m_list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(header));
  m_insideDispInfo = false;
  // The control goes on using this structure after the call, so its own column number and record
  // pointer are put back.
  info->item.iSubItem = physical;
  info->item.lParam = internal;
  return TRUE;
}

// Rewrites the clicked column from physical to logical in place. OnColumnclick takes the number as
// logical, so this has to run before it.
void CListBase::TranslateColumnClick(NMHDR* header) {
  if (header->code != LVN_COLUMNCLICK) return;
  auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
  nm->iSubItem = logicalIndex(nm->iSubItem);
}

BOOL CListBase::OnColumnclick(NMHDR* header, LRESULT*) {
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  // Only a different column replaces m_sortColumn. If it is -3, a click on column 3 leaves it and
  // its sign alone, while a click on column 5 sets it to 5.
  const bool changed = column != std::abs(m_sortColumn);
  if (changed) m_sortColumn = column;
  setSortIcon();
  if (changed && m_colorSortColumn) Default(LVM_SETSELECTEDCOLUMN, WPARAM(physicalIndex(column)), 0);
  return FALSE;  // the parent gets the click too
}

// Lets the parent accept or refuse the edited label, then stores an accepted text itself. A null
// text means the edit was cancelled; the parent still hears of it, but nothing is stored.
BOOL CListBase::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  if (m_insideEndEdit) return FALSE;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  const bool cancelled = info->item.pszText == nullptr;
  // Copied before the parent is called, so the text no longer depends on the notification's
  // buffer.
  QString text = cancelled ? QString() : QString::fromUtf16(info->item.pszText);
  m_insideEndEdit = true;
  LRESULT accept = 0;
  const auto* r = record(info->item.iItem);
  const LPARAM internal = info->item.lParam;
  info->item.lParam = r ? r->data : 0;
  if (CWnd* parent = m_list->GetParent())
    accept = parent->SendMessage(WM_NOTIFY, WPARAM(m_list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(header));
  info->item.lParam = internal;
  m_insideEndEdit = false;
  if (!cancelled && accept) {
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = info->item.iItem;
    item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(text.utf16()));
    // Sent to the list window rather than through Default, so that the record receives the new
    // text as well.
    m_list->SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  *result = 0;
  return TRUE;
}

// Positions are the item index plus one, so 0 can mean that there are no more. A checked item 0
// gives position 1.
std::uintptr_t CListBase::GetFirstCheckedItemPosition() {
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if ((Default(LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2) return std::uintptr_t(i) + 1;
  return 0;
}

// Returns the item the position stands for and moves the position to the next checked one. With
// items 2 and 5 checked, position 3 returns 2 and becomes 6, then returns 5 and becomes 0. The
// position must not be 0 on entry, or the result is -1.
int CListBase::GetNextCheckedItem(std::uintptr_t& position) {
  const int current = int(position) - 1;
  position = 0;
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  for (int i = current + 1; i < count; ++i)
    if ((Default(LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2) {
      position = std::uintptr_t(i) + 1;
      break;
    }
  return current;
}

LRESULT CListBase::OnGetSubItemRect(WPARAM wParam, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  // On entry top carries the sub-item number, not a coordinate; the control replaces it with the
  // real edge. A hidden column has no rectangle, so the answer is 0.
  if (!rect || !shown(rect->top)) return 0;
  rect->top = physicalIndex(rect->top);
  return Default(LVM_GETSUBITEMRECT, wParam, lParam);
}

LRESULT CListBase::OnHitTest(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT item = Default(message, wParam, lParam);
  auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
  // Only the sub-item hit test reports a column, and only a hit makes it meaningful, so the other
  // cases are left alone.
  if (info && item >= 0 && message == LVM_SUBITEMHITTEST) info->iSubItem = logicalIndex(info->iSubItem);
  return item;
}

void CListBase::OnDestroy() {
  // An open label edit is cancelled while the records still exist, because ending it runs
  // OnEndLabelEdit, which looks one up.
  if (Default(LVM_GETEDITCONTROL, 0, 0)) Default(LVM_CANCELEDITLABEL, 0, 0);
  if (!ownerData()) OnDeleteAllItems(0, 0);
  // The tip windows are destroyed before their objects are released; either one may never have
  // been created.
  for (auto* tip : {m_appTip.get(), m_labelTip.get()})
    if (tip) tip->DestroyWindow();
  m_appTip.reset();
  m_labelTip.reset();
}

/*
 * Keeps a tree of items and paints it as a list of rows. Nodes hang below a hidden root;
 * VisibleNodes flattens the expanded part into rows, and m_top is the row at the upper edge.
 * Painting, hit testing and GetItemRect share that row order and the same x offsets, so a change
 * to one layout rule touches them together. Callers hold handles, which NodeOf checks against the
 * tree before use. Mouse input goes through HitTest to Expand and SelectItem, which tell the
 * parent through Notify.
 */
#include "port/ui/tree_ctrl.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "self_painted_control.h"

// The parent owns its children, so erasing one node frees its whole subtree; the parent pointer is
// a plain link back. Top-level items point to the hidden root, and the root's own parent is null.
struct CTreeCtrl::Node {
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  QString text;
  int image = 0;
  int selectedImage = 0;
  DWORD_PTR data = 0;
  UINT state = 0;
};

namespace {

constexpr int kIndent = 19;

// A handle is the node's address. It stays valid while siblings come and go, because the child
// vectors move the unique_ptrs and not the nodes.
HTREEITEM HandleOf(const void* node) { return reinterpret_cast<HTREEITEM>(const_cast<void*>(node)); }

}  // namespace

CTreeCtrl::CTreeCtrl() : m_root(std::make_unique<Node>()), m_bkColour(GetSysColor(COLOR_WINDOW)) {}

CTreeCtrl::~CTreeCtrl() {
  // Done here and not left to the base destructor, while the items and this class's overrides
  // still exist for the messages that destruction sends.
  if (m_hWnd) DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("SysTreeView32"), {}, style, rect, parent, id);
}

CTreeCtrl::Node* CTreeCtrl::NodeOf(HTREEITEM item) const {
  if (!item || item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST) return nullptr;
  // Only handles this tree gave out are followed.
  std::vector<const Node*> stack{m_root.get()};
  // Addresses are compared, so a handle that matches no node gives null without being read. The
  // search covers collapsed branches too and takes time in proportion to the number of items.
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    for (const auto& child : n->children) {
      if (HandleOf(child.get()) == item) return child.get();
      stack.push_back(child.get());
    }
  }
  return nullptr;
}

int CTreeCtrl::LevelOf(const Node* n) const {
  int level = 0;
  for (const Node* p = n->parent; p && p != m_root.get(); p = p->parent) ++level;
  return level;
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  // Null means the root here, while a handle that is not in the tree makes the insertion fail.
  Node* owner = parent == TVI_ROOT || !parent ? m_root.get() : NodeOf(parent);
  if (!owner) return nullptr;
  auto n = std::make_unique<Node>();
  n->parent = owner;
  n->text = text;
  n->image = image;
  n->selectedImage = selectedImage;
  Node* raw = n.get();
  auto at = owner->children.end();
  if (after == TVI_FIRST) {
    at = owner->children.begin();
  } else if (after != TVI_LAST) {
    at = std::find_if(owner->children.begin(), owner->children.end(),
                      [&](const auto& c) { return HandleOf(c.get()) == after; });
    // The new item goes after the named sibling: with A, B, C and after = A, it lands before B.
    // Null or a handle that is no sibling appends, since the search then stops at end().
    if (at != owner->children.end()) ++at;
  }
  owner->children.insert(at, std::move(n));
  Invalidate();
  return HandleOf(raw);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (item == TVI_ROOT) return DeleteAllItems();
  Node* n = NodeOf(item);
  if (!n) return FALSE;
  // Walks up from the selection, so deleting an ancestor of the selected item clears the selection
  // too. This must come before the erase, which would leave m_selected pointing to freed memory.
  for (const Node* s = m_selected; s; s = s->parent)
    if (s == n) m_selected = nullptr;
  auto& siblings = n->parent->children;
  siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == n; }));
  ClampScroll();
  Invalidate();
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  m_root->children.clear();
  m_selected = nullptr;
  m_top = 0;
  Invalidate();
  return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
  return m_root->children.empty() ? nullptr : HandleOf(m_root->children.front().get());
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  const Node* n = NodeOf(item);
  return n && n->parent != m_root.get() ? HandleOf(n->parent) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  const Node* n = item == TVI_ROOT ? m_root.get() : NodeOf(item);
  return n && !n->children.empty() ? HandleOf(n->children.front().get()) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  const Node* n = NodeOf(item);
  if (!n) return nullptr;
  const auto& siblings = n->parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == n; });
  return ++it == siblings.end() ? nullptr : HandleOf(it->get());
}

std::vector<CTreeCtrl::Node*> CTreeCtrl::VisibleNodes() const {
  std::vector<Node*> out;
  std::vector<Node*> stack;
  // Pushed in reverse, so that the first child is popped first and rows come out from top to
  // bottom: an expanded A with children B and C, followed by D, gives A, B, C, D.
  for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    out.push_back(n);
    if (n->state & TVIS_EXPANDED)
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const {
  const std::vector<Node*> nodes = VisibleNodes();
  return m_top < int(nodes.size()) ? HandleOf(nodes[std::size_t(m_top)]) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
  const std::vector<Node*> nodes = VisibleNodes();
  auto it = std::find(nodes.begin(), nodes.end(), NodeOf(item));
  if (it == nodes.end() || ++it == nodes.end()) return nullptr;
  return HandleOf(*it);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  const Node* n = NodeOf(item);
  return n && !n->children.empty();
}

UINT CTreeCtrl::GetCount() const {
  UINT count = 0;
  std::vector<const Node*> stack{m_root.get()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    count += UINT(n->children.size());
    for (const auto& c : n->children) stack.push_back(c.get());
  }
  return count;
}

QString CTreeCtrl::GetItemText(HTREEITEM item) const {
  const Node* n = NodeOf(item);
  return n ? n->text : QString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const QString& text) {
  Node* n = NodeOf(item);
  if (!n) return FALSE;
  n->text = text;
  Invalidate();
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  const Node* n = NodeOf(item);
  return n ? n->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  Node* n = NodeOf(item);
  if (!n) return FALSE;
  n->data = data;
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  const Node* n = NodeOf(item);
  if (!n) return FALSE;
  image = n->image;
  selectedImage = n->selectedImage;
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  const Node* n = NodeOf(item);
  return n ? (n->state & mask) : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  Node* n = NodeOf(item);
  if (!n) return FALSE;
  // Selection goes through SelectItem, which also clears the old item's bit, updates m_selected
  // and tells the parent.
  if ((mask & TVIS_SELECTED) && (state & TVIS_SELECTED)) return SelectItem(item);
  n->state = (n->state & ~mask) | (state & mask);
  ClampScroll();
  Invalidate();
  return TRUE;
}

LRESULT CTreeCtrl::Notify(NMHDR* header, UINT code) {
  header->hwndFrom = m_hWnd;
  header->idFrom = UINT_PTR(GetDlgCtrlID());
  header->code = code;
  // The parent's Dispatch offers the message to this control's OnChildNotify first and then to the
  // parent's own handlers. Without a parent, OnChildNotify is asked directly. The result matters
  // to Expand, where a nonzero answer forbids the change.
  if (CWnd* parent = GetParent())
    return parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(header));
  LRESULT result = 0;
  OnChildNotify(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(header), &result);
  return result;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  Node* n = NodeOf(item);
  if (!n) return FALSE;
  const bool expanded = n->state & TVIS_EXPANDED;
  bool expand = expanded;
  if (code == TVE_EXPAND) expand = true;
  if (code == TVE_COLLAPSE) expand = false;
  if (code == TVE_TOGGLE) expand = !expanded;
  if (expand == expanded) return TRUE;
  NMTREEVIEWW nm;
  nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew.hItem = item;
  nm.itemNew.state = n->state;
  nm.itemNew.lParam = LPARAM(n->data);
  if (Notify(&nm.hdr, TVN_ITEMEXPANDINGW)) return FALSE;
  // The handler may have deleted the item, so it is looked up again before the node is touched.
  if (!(n = NodeOf(item))) return FALSE;
  n->state = expand ? (n->state | TVIS_EXPANDED) : (n->state & ~TVIS_EXPANDED);
  // Collapsing hides the branch, so a selection inside it moves up to the collapsed item.
  // SelectItem expands that item's ancestors but not the item itself, so the collapse holds.
  if (!expand && m_selected)
    for (const Node* p = m_selected->parent; p; p = p->parent)
      if (p == n) SelectItem(item);
  ClampScroll();
  Invalidate();
  nm.itemNew.state = n->state;
  Notify(&nm.hdr, TVN_ITEMEXPANDEDW);
  return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  Node* n = item ? NodeOf(item) : nullptr;
  // Null clears the selection; an unknown handle leaves it alone and fails.
  if (item && !n) return FALSE;
  if (n == m_selected) return TRUE;
  NMTREEVIEWW nm;
  nm.itemOld.hItem = m_selected ? HandleOf(m_selected) : nullptr;
  nm.itemNew.hItem = item;
  if (m_selected) m_selected->state &= ~TVIS_SELECTED;
  m_selected = n;
  if (n) {
    n->state |= TVIS_SELECTED;
    // The selected item must be in an open branch to have a row. Opening branches can add rows but
    // not remove them, so m_top stays in range without ClampScroll.
    for (Node* p = n->parent; p && p != m_root.get(); p = p->parent) p->state |= TVIS_EXPANDED;
  }
  Invalidate();
  // Sent after the switch, so that GetSelectedItem already gives the new item to the handler.
  Notify(&nm.hdr, TVN_SELCHANGEDW);
  return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const { return m_selected ? HandleOf(m_selected) : nullptr; }

int CTreeCtrl::GetItemHeight() const {
  // A height set by SetItemHeight wins; zero or less returns to the height worked out from font
  // and images.
  if (m_itemHeight > 0) return m_itemHeight;
  const QFont font = GetFont() ? GetFont()->GetQFont() : (Widget() ? Widget()->font() : QFont());
  int height = std::max(16, QFontMetrics(font).height() + 2);
  if (m_images) height = std::max(height, int(m_images->GetImageSize().cy));
  return height;
}

int CTreeCtrl::SetItemHeight(int height) {
  const int old = GetItemHeight();
  m_itemHeight = height;
  Invalidate();
  return old;
}

COLORREF CTreeCtrl::SetBkColor(COLORREF colour) {
  const COLORREF old = m_bkColour;
  m_bkColour = colour;
  Invalidate();
  return old;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  if (which != int(TVSIL_NORMAL)) return nullptr;
  CImageList* old = m_images;
  m_images = list;
  Invalidate();
  return old;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) {
  const Node* n = NodeOf(item);
  if (!n || !rect) return FALSE;
  const std::vector<Node*> nodes = VisibleNodes();
  const auto it = std::find(nodes.begin(), nodes.end(), n);
  if (it == nodes.end()) return FALSE;
  const int row = int(it - nodes.begin()) - m_top;
  const int height = GetItemHeight();
  RECT client;
  GetClientRect(&client);
  if (!textOnly) {
    *rect = RECT{0, row * height, client.right, (row + 1) * height};
    return TRUE;
  }
  // With TVS_LINESATROOT top-level items get an indent too, which leaves room for their button.
  // For a child of a top-level item and images 16 wide, left is 2 * 19 + 3 + (16 + 3) = 60.
  const int level = LevelOf(n) + ((GetStyle() & TVS_LINESATROOT) ? 1 : 0);
  const int left = level * kIndent + 3 + ImageSlotWidth();
  const QFont font = GetFont() ? GetFont()->GetQFont() : Widget()->font();
  const int width = QFontMetrics(font).horizontalAdvance(n->text) + 6;
  *rect = RECT{left, row * height, left + width, (row + 1) * height};
  return TRUE;
}

int CTreeCtrl::ImageSlotWidth() const { return m_images ? m_images->GetImageSize().cx + 3 : 0; }

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) {
  if (flags) *flags = TVHT_NOWHERE;
  const std::vector<Node*> nodes = VisibleNodes();
  const int row = m_top + point.y / GetItemHeight();
  // A negative y needs its own test: -5 / 18 is 0 in integer division and would hit the first row
  // shown.
  if (point.y < 0 || row >= int(nodes.size())) return nullptr;
  const HTREEITEM item = HandleOf(nodes[std::size_t(row)]);
  RECT text;
  GetItemRect(item, &text, TRUE);
  if (flags) {
    // Goes from right to left along the row. With the label starting at 60 and an image slot of
    // 19, x from 41 to 59 is the icon, 22 to 40 the button, and less than 22 the indent.
    if (point.x >= text.left && point.x < text.right)
      *flags = TVHT_ONITEMLABEL;
    else if (point.x >= text.right)
      *flags = TVHT_ONITEMRIGHT;
    else if (ImageSlotWidth() > 0 && point.x >= text.left - ImageSlotWidth())
      *flags = TVHT_ONITEMICON;
    else if (point.x >= text.left - kIndent - ImageSlotWidth())
      *flags = TVHT_ONITEMBUTTON;
    else
      *flags = TVHT_ONITEMINDENT;
  }
  return item;
}

void CTreeCtrl::ClampScroll() {
  RECT client;
  GetClientRect(&client);
  // The last page stays full: a client area 100 high with rows of 18 holds 5 whole rows, so 12
  // rows allow m_top from 0 to 7. An area smaller than a row counts as one.
  const int page = std::max(1, int(client.bottom) / GetItemHeight());
  m_top = std::clamp(m_top, 0, std::max(0, int(VisibleNodes().size()) - page));
}

void CTreeCtrl::Paint(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  dc->FillSolidRect(client, m_bkColour);
  CFont* old = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  const bool focus = Widget() && Widget()->hasFocus();
  for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
    RECT text;
    if (!GetItemRect(item, &text, TRUE)) continue;
    if (text.top >= client.bottom) break;
    const Node* n = NodeOf(item);
    const bool selected = (n->state & TVIS_SELECTED) && (focus || (GetStyle() & TVS_SHOWSELALWAYS));
    if (m_images)
      m_images->Draw(dc, selected ? n->selectedImage : n->image,
                     POINT{text.left - m_images->GetImageSize().cx - 3, text.top});
    if (selected) dc->FillSolidRect(text, GetSysColor(focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(selected && focus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    dc->DrawText(n->text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (old) dc->SelectObject(old);
}

LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto paintWith = [this](CDC* dc) { Paint(dc); };
  if (const auto answer =
          port::ui::AnswerSelfPaintedMessage(*this, ControlFocusPolicy(), message, wParam, lParam, paintWith))
    return *answer;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (Widget()) Widget()->setFocus();
      UINT flags = 0;
      const HTREEITEM item = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      if (!item) return 0;
      // A double click toggles anywhere on the row, a single click just in the button zone.
      if (message == WM_LBUTTONDBLCLK || (flags & TVHT_ONITEMBUTTON)) {
        Expand(item, TVE_TOGGLE);
        if (message == WM_LBUTTONDBLCLK) return 0;
      }
      if (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMRIGHT)) SelectItem(item);
      return 0;
    }
    // Clicks are reported to the parent with the point in client coordinates.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      NMTREEVIEWW nm;
      nm.ptDrag = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Notify(&nm.hdr, message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One wheel notch is 120 and moves three rows; the sign must be kept, so the high word is
      // read as SHORT. Two notches down give -240, which adds 6 to m_top before ClampScroll limits
      // it.
      m_top -= (SHORT(HIWORD(DWORD(wParam))) / 120) * 3;
      ClampScroll();
      Invalidate();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

/*
 * Keeps a menu as a list of items and builds a fresh QMenu from that list for each showing. The
 * items hold the state: edits change them, and QtMenu turns them into Qt actions at the next
 * showing. A menu's handle is the address of its object, looked up among the live menus before
 * use. TrackPopupMenu gives the menu to a runner, the installed one or the Qt one, which blocks
 * until the menu closes and yields the chosen id. That id is then returned or posted to the owner.
 * Owner-drawn items call back into the menu object to be measured and painted.
 */
#include "port/ui/menu.h"

#include <unordered_set>

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include "port/main_thread.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"

// One menu entry. It sits behind a unique_ptr in m_items, so its address stays the same when the
// list grows or shifts; MenuItemWidget keeps that address.
struct CMenu::Item {
  UINT flags = 0;
  UINT id = 0;
  QString text;
  std::uintptr_t data = 0;
  // Not owned. Non-null marks a sub-menu entry: its id stays 0 and searches by id pass over it.
  CMenu* sub = nullptr;
  // Follows the hovered signal and is kept apart from flags; GetMenuState merges it in as
  // MF_HILITE.
  bool hilite = false;
  // Belongs to the last QMenu built and turns null when that one is deleted.
  QPointer<QAction> action;
};

namespace {

// A local static, so that a CMenu which is itself a global can register during start-up, whatever
// the order of initialisation.
std::unordered_set<const CMenu*>& Menus() {
  static std::unordered_set<const CMenu*> live;
  return live;
}

// Null selects the Qt runner.
port::ui::PopupMenuRunner* g_runner = nullptr;

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;

}  // namespace

// The widget of an owner-drawn item: the menu object measures and paints it.
class MenuItemWidget : public QWidget {
 public:
  MenuItemWidget(CMenu* menu, CMenu::Item* item, QMenu* qmenu) : m_menu(menu), m_item(item), m_qmenu(qmenu) {
    // Without tracking, move events come only while a button is held, and the selection would not
    // follow the pointer.
    setMouseTracking(true);
  }

  // With a check mark 15 wide, an item measured 100 wide asks for 100 + 15 - 1 = 114.
  QSize sizeHint() const override {
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_MENU;
    measure.itemID = m_item->id;
    measure.itemData = m_item->data;
    m_menu->MeasureItem(&measure);
    // The system adds the check-mark width less one to what an owner-drawn item measures.
    // Items span the menu's width whatever they measure: an item measured 0 wide (a
    // separator) still takes its height.
    return QSize(std::max(1, int(measure.itemWidth) + GetSystemMetrics(SM_CXMENUCHECK) - 1), int(measure.itemHeight));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage buffer = port::ui::PaintBuffer(this);
    buffer.fill(Qt::white);
    {
      // The block ends the device context before the finished buffer is drawn on the widget.
      CDC dc(&buffer);
      DRAWITEMSTRUCT draw;
      draw.CtlType = ODT_MENU;
      draw.itemID = m_item->id;
      draw.itemAction = ODA_DRAWENTIRE;
      const bool selected = m_item->action && m_qmenu->activeAction() == m_item->action;
      draw.itemState = (selected ? ODS_SELECTED : 0) | ((m_item->flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                       ((m_item->flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                       ((m_item->flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                       ((m_item->flags & MF_DEFAULT) ? ODS_DEFAULT : 0);
      draw.hDC = &dc;
      draw.rcItem = RECT{0, 0, width(), height()};
      draw.itemData = m_item->data;
      m_menu->DrawItem(&draw);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
  }

  void enterEvent(QEnterEvent*) override {
    if (m_item->action) m_qmenu->setActiveAction(m_item->action);
    update();
  }

  // The keyboard may have moved the selection away while the pointer rested here; the next move
  // takes it back.
  void mouseMoveEvent(QMouseEvent*) override {
    if (m_item->action && m_qmenu->activeAction() != m_item->action) m_qmenu->setActiveAction(m_item->action);
  }

  // Triggering comes first so that the runner records the id; closing then ends its loop. Greyed,
  // disabled, separator and sub-menu items ignore the click and leave the menu open.
  void mouseReleaseEvent(QMouseEvent*) override {
    if (!m_item->action || (m_item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP))) return;
    m_item->action->trigger();
    m_qmenu->close();
  }

 private:
  CMenu* m_menu;
  CMenu::Item* m_item;
  QMenu* m_qmenu;
};

CMenu::CMenu() { Menus().insert(this); }

CMenu::~CMenu() { Menus().erase(this); }

// Creating only sets the flag that makes the handle valid and insertion possible. A second call
// before DestroyMenu fails and leaves the items alone.
BOOL CMenu::CreatePopupMenu() {
  if (m_created) return FALSE;
  m_created = true;
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (!m_created) return FALSE;
  // The item widgets inside the QMenu point at the items, so it has to go before they do.
  m_qmenu.reset();
  m_items.clear();
  m_created = false;
  return TRUE;
}

HMENU CMenu::GetSafeHmenu() const { return m_created ? reinterpret_cast<HMENU>(const_cast<CMenu*>(this)) : nullptr; }

// The address is looked up before it is dereferenced, so the order of the two tests matters. A
// live menu that was not created yet gives null too.
CMenu* CMenu::FromHandle(HMENU menu) {
  auto* object = reinterpret_cast<CMenu*>(menu);
  return Menus().count(object) && object->m_created ? object : nullptr;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const QString& text) {
  // As a position, UINT(-1) is past any end, and InsertMenu clamps it to the item count.
  return InsertMenu(UINT(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, std::uintptr_t itemData) {
  if (!AppendMenu(flags, idOrPopup, QString())) return FALSE;
  // The new item was appended, so it is the last one.
  m_items.back()->data = itemData;
  return TRUE;
}

// With MF_BYPOSITION, `position` is an index, clamped to the end; without it, it is the id of the
// item to insert before. An id that is not found appends. A sub-menu has to be created beforehand,
// or nothing is inserted.
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const QString& text) {
  if (!m_created) return FALSE;
  auto item = std::make_unique<Item>();
  // MF_BYPOSITION describes this call, not the item.
  item->flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    item->sub = FromHandle(reinterpret_cast<HMENU>(idOrPopup));
    if (!item->sub) return FALSE;
  } else {
    item->id = UINT(idOrPopup);
  }
  item->text = text;
  std::size_t index = m_items.size();
  if (flags & MF_BYPOSITION) {
    index = std::min<std::size_t>(position, m_items.size());
  } else if (position != UINT(-1)) {
    // Looks at this menu's own items only, and the last match counts: with ids 5, 7, 5 and
    // position 5 the new item goes to index 2.
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (!m_items[i]->sub && m_items[i]->id == position) index = i;
  }
  m_items.insert(m_items.begin() + std::ptrdiff_t(index), std::move(item));
  return TRUE;
}

// By position, only this menu is looked at. By id, the search enters each sub-menu where it stands
// and returns the first match: with items 10, a sub-menu holding 20, and 30, id 20 finds the inner
// item, while position 1 finds the sub-menu entry.
CMenu::Item* CMenu::Find(UINT item, UINT flags) const {
  if (flags & MF_BYPOSITION) return item < m_items.size() ? m_items[item].get() : nullptr;
  for (const auto& entry : m_items) {
    if (!entry->sub && entry->id == item) return entry.get();
    if (entry->sub)
      if (Item* inner = entry->sub->Find(item, flags)) return inner;
  }
  return nullptr;
}

BOOL CMenu::RemoveMenu(UINT item, UINT flags) {
  Item* found = Find(item, flags);
  if (!found) return FALSE;
  for (auto it = m_items.begin(); it != m_items.end(); ++it)
    if (it->get() == found) {
      // Frees the item only; a sub-menu it points to lives on.
      m_items.erase(it);
      return TRUE;
    }
  return FALSE;  // an item of a sub-menu: removed from there
}

UINT CMenu::GetMenuItemCount() const { return m_created ? UINT(m_items.size()) : UINT(-1); }

// UINT(-1) stands both for a position out of range and for a sub-menu entry, which has no id.
UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || std::size_t(position) >= m_items.size() || m_items[std::size_t(position)]->sub) return UINT(-1);
  return m_items[std::size_t(position)]->id;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  const Item* found = Find(item, flags);
  if (!found) return UINT(-1);
  return (found->flags & (kStateFlags | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK)) |
         (found->hilite ? MF_HILITE : 0);
}

// The text is overwritten in any case, so a missing item leaves it empty and returns 0, like an
// item without text.
int CMenu::GetMenuString(UINT item, QString& text, UINT flags) const {
  const Item* found = Find(item, flags);
  text = found ? found->text : QString();
  return int(text.size());
}

std::uintptr_t CMenu::GetMenuItemData(UINT item, UINT flags) const {
  const Item* found = Find(item, flags);
  return found ? found->data : 0;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || std::size_t(position) >= m_items.size()) return nullptr;
  return m_items[std::size_t(position)]->sub;
}

// `enable` carries both the way to search and the new state. Both state bits are replaced
// together: passing MF_BYPOSITION alone on a greyed item enables it and returns MF_GRAYED.
UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  Item* found = Find(item, enable);
  if (!found) return UINT(-1);
  const UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  Item* found = Find(item, check);
  if (!found) return UINT(-1);
  const UINT previous = found->flags & MF_CHECKED;
  found->flags = (found->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

// The item is looked up first, so a failed call keeps the present default.
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) {
  Item* found = Find(item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!found) return FALSE;
  for (auto& entry : m_items) entry->flags &= ~MF_DEFAULT;
  found->flags |= MF_DEFAULT;
  return TRUE;
}

// Replaces the earlier QMenu, which deletes its actions and item widgets; pointers into it must
// not be kept over this call.
QMenu* CMenu::QtMenu() {
  m_qmenu = std::make_unique<QMenu>();
  QMenu* menu = m_qmenu.get();
  // The system's menus have a frame of their own; a skin may restyle it.
  menu->setStyleSheet(
      QStringLiteral("QMenu { border: 1px solid %1; background: %2; }")
          .arg(ToQColor(GetSysColor(COLOR_BTNSHADOW)).name(), ToQColor(GetSysColor(COLOR_MENU)).name()));
  for (auto& entry : m_items) {
    Item* item = entry.get();
    item->hilite = false;
    QAction* action = nullptr;
    // Tested before the separator flag, so an owner-drawn separator is still painted by the menu
    // object.
    if (item->flags & MF_OWNERDRAW) {
      auto* widgetAction = new QWidgetAction(menu);
      // The widget action takes ownership of the widget and is itself a child of the QMenu, so all
      // of them go together.
      widgetAction->setDefaultWidget(new MenuItemWidget(this, item, menu));
      action = widgetAction;
      menu->addAction(action);
    } else if (item->flags & MF_SEPARATOR) {
      action = menu->addSeparator();
    } else {
      action = menu->addAction(item->text);
      // Checkable only when checked, so that unchecked items show no empty box.
      action->setCheckable((item->flags & MF_CHECKED) != 0);
      action->setChecked((item->flags & MF_CHECKED) != 0);
    }
    // The sub-menu builds and owns its QMenu; the action only refers to it.
    if (item->sub) action->setMenu(item->sub->QtMenu());
    action->setEnabled(!(item->flags & (MF_GRAYED | MF_DISABLED)));
    // The runner reads the chosen id from here.
    action->setData(item->id);
    item->action = action;
  }
  QObject::connect(menu, &QMenu::hovered, menu, [this](QAction* hovered) {
    for (auto& entry : m_items) entry->hilite = entry->action == hovered;
  });
  return menu;
}

namespace {

// Typed characters in a shown menu go to its owner as WM_MENUCHAR, which may execute or
// select an item by position.
class MenuCharFilter : public QObject {
 public:
  // The owner is reached by its handle: it may be destroyed while the menu is open.
  MenuCharFilter(CMenu* menu, CWnd* owner, UINT* chosen)
      : m_menu(menu), m_owner(owner ? owner->GetSafeHwnd() : nullptr), m_chosen(chosen) {}
  // True keeps the key from the QMenu; false leaves it to Qt's own handling, as for unprintable
  // keys or an owner that does not answer.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !m_owner) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    const LRESULT result = ::SendMessage(m_owner, WM_MENUCHAR, MAKEWPARAM(text.at(0).unicode(), WORD(MF_POPUP)),
                                         reinterpret_cast<LPARAM>(m_menu->GetSafeHmenu()));
    const WORD kind = HIWORD(DWORD(result));
    // Counts actions as well as items, since QtMenu adds one action per item in the same order.
    // MNC_EXECUTE with a low word of 2 chooses the third item.
    const int position = LOWORD(DWORD(result));
    if (kind != MNC_EXECUTE && kind != MNC_SELECT) return false;
    auto* menu = static_cast<QMenu*>(object);
    const QList<QAction*> actions = menu->actions();
    if (position >= actions.size()) return true;
    if (kind == MNC_SELECT) {
      menu->setActiveAction(actions[position]);
    } else {
      *m_chosen = m_menu->GetMenuItemID(position);
      // No action is triggered on this path, so the id was written directly.
      menu->close();
    }
    return true;
  }

 private:
  CMenu* m_menu;
  HWND m_owner;
  UINT* m_chosen;
};

class QtMenuRunner : public port::ui::PopupMenuRunner {
 public:
  // Blocks in a nested event loop until the menu closes; 0 means that nothing was chosen.
  UINT Run(CMenu& menu, POINT screen, CWnd* owner) override {
    const QPointer<QMenu> shown = menu.QtMenu();  // goes with the menu object, even while open
    UINT chosen = 0;
    MenuCharFilter filter(&menu, owner, &chosen);
    shown->installEventFilter(&filter);
    QObject::connect(shown, &QMenu::triggered, shown, [&chosen](QAction* action) { chosen = action->data().toUInt(); });
    // An owner-drawn item is triggered by its widget, not by the QMenu's mouse handling, so its
    // action is listened to directly.
    for (QAction* action : shown->actions())
      if (qobject_cast<QWidgetAction*>(action))
        QObject::connect(action, &QAction::triggered, shown, [&chosen, action] { chosen = action->data().toUInt(); });
    shown->exec(QPoint(screen.x, screen.y));
    // The menu object may have been deleted while open, taking the QMenu with it.
    if (shown) shown->removeEventFilter(&filter);
    return chosen;
  }
};

}  // namespace

// The second value of the result is false when the owner went while the menu was open. Otherwise
// the first is the chosen id with TPM_RETURNCMD, or else whether anything was chosen.
port::ui::LoopResult<BOOL> CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
  port::AssertMainThread();
  if (!m_created) return {FALSE, true};
  static QtMenuRunner qtRunner;
  port::ui::PopupMenuRunner* runner = g_runner ? g_runner : &qtRunner;
  // A choice made for an owner that went while the menu was open is dropped.
  const HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
  // Has to exist before the loop starts, or it could not notice the owner going.
  const port::ui::LoopGuard guard(owner);
  const UINT chosen = runner->Run(*this, POINT{x, y}, owner);
  // From here on no member is touched, as the menu object itself may be gone.
  if (!guard.OwnerAlive()) return {FALSE, false};
  if (flags & TPM_RETURNCMD) return {BOOL(chosen), true};
  // Posted, not sent, so the owner handles the command after this call has returned.
  if (chosen && ownerHandle && !(flags & TPM_NONOTIFY))
    ::PostMessage(ownerHandle, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
  return {chosen ? TRUE : FALSE, true};
}

namespace port::ui {

// The runner is not owned. The previous one is returned so that the caller can put it back.
PopupMenuRunner* SetPopupMenuRunner(PopupMenuRunner* runner) {
  PopupMenuRunner* previous = g_runner;
  g_runner = runner;
  return previous;
}

}  // namespace port::ui

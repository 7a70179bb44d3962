#include "probe_lists.h"

#include <algorithm>

#include <QJsonArray>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "homedeck/contact_list_ctrl.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/tab_ctrl_x.h"
#include "port/ui/wnd.h"
#include "probe_windows.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// The mangled names of the owner-drawn contact list behind every panel list and of the
// skinned tab row.
constexpr char kContactListType[] = "16CContactListCtrl";
constexpr char kTabRowType[] = "9CTabCtrlX";
constexpr char kToolbarType[] = "15CDORToolBarCtrl";
// The list draws its rows this far below their recorded places.
constexpr int kListTopMargin = 4;

// The tab row keeps its tabs to itself; a member pointer taken in a derived scope reads them.
struct TabRowItems : CTabCtrlX {
  static const std::vector<__TAB_X_ITEM>& of(const CTabCtrlX& row) { return row.*(&TabRowItems::m_items); }
};

struct ShownList {
  QWidget* window;
  QWidget* widget;
  const CContactListCtrl* list;
};

std::vector<ShownList> contactLists() {
  std::vector<ShownList> out;
  for (QWidget* window : topLevelWindows()) {
    if (!window->isVisible()) continue;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      CWnd* wnd = port::ui::WindowOf(child);
      if (!wnd || wnd->Widget() != child || !derivesFrom(&typeid(*wnd), kContactListType)) continue;
      out.push_back({window, child, static_cast<const CContactListCtrl*>(wnd)});
    }
  }
  return out;
}

// Where a place the list recorded lies in its widget.
QRect placeIn(const ShownList& shown, const CRect& r) {
  return QRect(r.left, r.top - kListTopMargin - shown.list->m_scrollOffset, r.Width(), r.Height());
}

// The folder of the list that holds the entry `id`; null when none does.
const tagListFolder* folderOf(const ShownList& shown, qint64 id) {
  for (const tagListFolder& folder : shown.list->m_folders)
    for (const tagListItem& item : folder.items)
      if (qint64(item.id) == id) return &folder;
  return nullptr;
}

// Whether a click at `at` in the list reaches the list (no other window lies over it there).
bool reaches(const ShownList& shown, QPoint at) {
  if (!shown.widget->rect().contains(at)) return false;
  const QWidget* hit = shown.window->childAt(shown.widget->mapTo(shown.window, at));
  return hit && (hit == shown.widget || shown.widget->isAncestorOf(hit));
}

QJsonObject clickAt(QWidget* list, QPoint at, bool twice, std::function<void()>& input) {
  return inputTo(
      list,
      [at, twice](QWidget* w) {
        if (twice)
          QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        else
          QTest::mouseClick(w, Qt::LeftButton, {}, at);
      },
      input);
}

}  // namespace

QJsonObject lists() {
  QJsonArray found;
  for (const ShownList& shown : contactLists()) {
    QJsonArray folders;
    for (const tagListFolder& folder : shown.list->m_folders) {
      QJsonArray items;
      for (const tagListItem& item : folder.items)
        items.append(QJsonObject{{u"id"_s, qint64(item.id)},
                                 {u"text"_s, item.text},
                                 {u"status"_s, item.status},
                                 {u"flash"_s, item.flashFlag}});
      folders.append(QJsonObject{{u"name"_s, folder.name},
                                 {u"flash"_s, folder.flashMark},
                                 {u"collapsed"_s, folder.collapsed != 0},
                                 {u"items"_s, items}});
    }
    found.append(QJsonObject{{u"window"_s, titleOf(shown.window)},
                             {u"mode"_s, shown.list->m_listMode},
                             {u"shown"_s, shown.widget->isVisible()},
                             {u"folders"_s, folders}});
  }
  return {{u"ok"_s, true}, {u"lists"_s, found}};
}

QJsonObject activate(qint64 id, std::function<void()>& input) {
  for (const ShownList& shown : contactLists()) {
    if (!shown.widget->isVisible()) continue;
    const tagListFolder* folder = folderOf(shown, id);
    if (!folder || folder->HostsWindow()) continue;
    if (folder->collapsed) {
      // As a user would: the folder's header first; the entry once the folder shows it.
      const QPoint header = placeIn(shown, folder->headerRect).center();
      if (!reaches(shown, header)) continue;
      (void)clickAt(shown.widget, header, false, input);
      return failure(u"folded"_s);
    }
    const auto item = std::find_if(folder->items.begin(), folder->items.end(),
                                   [id](const tagListItem& i) { return qint64(i.id) == id; });
    const QRect row = placeIn(shown, item->rowRect);
    // Right of the head picture, where a click means the entry and not its head.
    const QPoint at(row.left() + row.width() * 3 / 4, row.center().y());
    if (row.isEmpty() || !reaches(shown, at)) continue;
    return clickAt(shown.widget, at, true, input);
  }
  return failure(u"not shown"_s);
}

QJsonObject selectTab(QWidget* control, int tab, std::function<void()>& input) {
  CWnd* wnd = port::ui::WindowOf(control);
  if (!wnd || !derivesFrom(&typeid(*wnd), kTabRowType)) return failure(u"not a tab row"_s);
  for (const __TAB_X_ITEM& item : TabRowItems::of(*static_cast<const CTabCtrlX*>(wnd))) {
    if (item.nID != tab) continue;
    const QPoint at((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2);
    return inputTo(
        control, [at](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }, input);
  }
  return failure(u"no such tab"_s);
}

QJsonObject clickToolbarButton(QWidget* control, int command, std::function<void()>& input) {
  CWnd* wnd = port::ui::WindowOf(control);
  if (!wnd || !derivesFrom(&typeid(*wnd), kToolbarType)) return failure(u"not a toolbar"_s);
  auto* toolbar = static_cast<CDORToolBarCtrl*>(wnd);
  RECT button{};
  const int index = toolbar->CommandToIndex(command);
  if (index < 0 || !toolbar->GetButtonRect(index, &button)) return failure(u"no such button"_s);
  const QPoint at((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  // The release is queued before the press: when the press opens a modal window, the release
  // arrives while that window is up and the blocked toolbar never sees it, as a user's does.
  return inputTo(
      control,
      [at](QWidget* w) {
        QPointer<QWidget> target(w);
        QTimer::singleShot(0, [target, at] {
          if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        });
        QTest::mousePress(w, Qt::LeftButton, {}, at);
      },
      input);
}

}  // namespace zv_probe

#include "probe_lists.h"

#include <QJsonArray>
#include <QTest>
#include <QWidget>

#include "homedeck/contact_list_ctrl.h"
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
      CWnd* wnd = port::ui::windowOf(child);
      if (!wnd || wnd->widget() != child || !derivesFrom(&typeid(*wnd), kContactListType)) continue;
      out.push_back({window, child, static_cast<const CContactListCtrl*>(wnd)});
    }
  }
  return out;
}

// Where a shown item's row lies in the list widget; empty when it is not shown.
QRect shownRow(const ShownList& shown, qint64 id) {
  for (const tagListFolder& folder : shown.list->m_folders) {
    if (folder.collapsed || folder.hostsWindow()) continue;
    for (const tagListItem& item : folder.items) {
      if (qint64(item.id) != id) continue;
      const CRect& r = item.rowRect;
      const QRect row(r.left, r.top - kListTopMargin - shown.list->m_scrollOffset, r.Width(), r.Height());
      return shown.widget->rect().contains(row.center()) ? row : QRect();
    }
  }
  return {};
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
      folders.append(QJsonObject{{u"name"_s, folder.name}, {u"flash"_s, folder.flashMark}, {u"items"_s, items}});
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
    const QRect row = shownRow(shown, id);
    if (row.isEmpty()) continue;
    // Right of the head picture, where a click means the entry and not its head.
    const QPoint at(row.left() + row.width() * 3 / 4, row.center().y());
    return inputTo(
        shown.widget, [at](QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, {}, at); }, input);
  }
  return failure(u"no shown item"_s);
}

QJsonObject selectTab(QWidget* control, int tab, std::function<void()>& input) {
  CWnd* wnd = port::ui::windowOf(control);
  if (!wnd || !derivesFrom(&typeid(*wnd), kTabRowType)) return failure(u"not a tab row"_s);
  for (const __TAB_X_ITEM& item : TabRowItems::of(*static_cast<const CTabCtrlX*>(wnd))) {
    if (item.nID != tab) continue;
    const QPoint at((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2);
    return inputTo(
        control, [at](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }, input);
  }
  return failure(u"no such tab"_s);
}

}  // namespace zv_probe

#include "probe_members.h"

#include <QJsonArray>
#include <QWidget>

#include "port/ui/wnd.h"
#include "probe_windows.h"
#include "talkpane/lecture/member_list.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// The mangled name of the member list control.
constexpr char kMemberListType[] = "11CMemberList";

}  // namespace

QJsonObject memberLists() {
  QJsonArray found;
  for (QWidget* window : topLevelWindows()) {
    if (!window->isVisible()) continue;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      CWnd* wnd = port::ui::windowOf(child);
      if (!wnd || wnd->widget() != child || !derivesFrom(&typeid(*wnd), kMemberListType)) continue;
      const auto* list = static_cast<const CMemberList*>(wnd);
      QJsonArray members;
      for (const MemberItem& item : list->Items()) members.append(qint64(item.uin));
      found.append(QJsonObject{{u"window"_s, titleOf(window)},
                               {u"caption"_s, list->Caption()},
                               {u"shown"_s, child->isVisible()},
                               {u"members"_s, members}});
    }
  }
  return {{u"ok"_s, true}, {u"lists"_s, found}};
}

}  // namespace zv_probe

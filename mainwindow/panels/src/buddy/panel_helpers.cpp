#include "buddy/panel_helpers.h"

#include <algorithm>
#include <vector>

#include "buddy/panel_services.h"
#include "dialogs/message_dlg.h"
#include "homedeck/contact_list_ctrl.h"
#include "port/ui/tooltip.h"

using namespace Qt::StringLiterals;

namespace homedeck::panels {

namespace {
constexpr int kTipTextLimit = 52;
}  // namespace

void ShowListTip(CContactListCtrl& list, const CRect& area, const QString& text, int width) {
  CToolTipCtrl* tip = list.toolTip();
  if (!tip || !tip->GetSafeHwnd()) return;
  CRect place = area;
  place.OffsetRect(0, -list.m_scrollOffset);
  tip->DelTool(&list, CContactListCtrl::kToolId);
  tip->AddTool(&list, text, &place, CContactListCtrl::kToolId);
  tip->SetMaxTipWidth(width);
  tip->Activate(TRUE);
}

QString MiniBlogTip(PanelServices& services, DWORD uin) {
  QString text = services.Text(u"Tip_NewBlog_Content"_s);
  if (const auto unread = services.UnreadMiniBlog(uin)) text += services.MiniBlogText(*unread);
  if (text.size() > kTipTextLimit) text = text.left(kTipTextLimit) + u"..."_s;
  return text;
}

void TogglePutOut(PanelServices& services, DWORD uin) {
  if (!services.HasSettings()) return;
  std::vector<DWORD> list = services.PutOutList();
  if (services.IsPutOut(uin))
    std::erase(list, uin);
  else
    list.push_back(uin);
  services.SetPutOutList(list);
}

bool ConfirmDeleteFriend(PanelServices& services, CWnd* parent, DWORD uin) {
  const QString text = u"你确定要删除以下好友吗?\r\n%1(%2)"_s.arg(services.ContactName(uin), QString::number(uin));
  CMessageDlg box(parent);
  box.SetContent(u"删除好友"_s, text, homedeck::dialogs::kKindOkCancel, 0);
  return services.RunModal(box) == IDOK;
}

void DrawFlashingItems(CContactListCtrl& list, CDC* dc) {
  const int top = list.m_scrollOffset;
  const int bottom = top + list.clientHeight();
  for (tagListFolder& row : list.m_folders) {
    if (row.collapsed) continue;
    for (tagListItem& entry : row.items)
      if (entry.flashFlag && entry.rowRect.top < bottom && top < entry.rowRect.bottom) list.DrawItem(entry, dc, TRUE);
  }
}

}  // namespace homedeck::panels

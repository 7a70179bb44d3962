#include "lists_page.h"

#include <QWidget>

#include "lookkit/flat_edit.h"
#include "lookkit/list_ctrl_ex.h"
#include "lookkit/sort_list.h"
#include "lookkit/vivid_tree.h"
#include "lookkit/x_list_ctrl.h"
#include "port/ui/image_list.h"

using namespace Qt::StringLiterals;

namespace {

class ListsPage : public CWnd {
 public:
  void build(CWnd* owner) {
    CRect place;
    owner->GetWindowRect(&place);
    CreateEx(0, u"Gallery"_s, u"Lookkit 列表一览"_s, WS_POPUP | WS_CAPTION | WS_VISIBLE,
             RECT{place.left, place.bottom + 40, place.left + 780, place.bottom + 40 + 330}, owner, 0);
    buildExtendedList();
    buildSortList();
    buildCellList();
    buildTree();
    buildEdits();
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) {
      CRect client;
      GetClientRect(&client);
      reinterpret_cast<CDC*>(wParam)->FillSolidRect(client, RGB(250, 252, 255));
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  // Contacts in an extended list: a tinted sort column, check boxes and a skinned scroll bar.
  void buildExtendedList() {
    m_contacts.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{10, 10, 290, 170}, this, 3001);
    m_contacts.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_LABELTIP);
    m_contacts.InsertColumn(0, u"昵称"_s, LVCFMT_LEFT, 110);
    m_contacts.InsertColumn(1, u"号码"_s, LVCFMT_RIGHT, 70);
    m_contacts.InsertColumn(2, u"状态"_s, LVCFMT_CENTER, 60);
    const QString names[] = {u"张三"_s, u"李四"_s, u"王五的名字很长很长"_s, u"赵六"_s, u"孙七"_s, u"周八"_s,
                             u"吴九"_s, u"郑十"_s, u"钱十一"_s, u"陈十二"_s};
    for (int i = 0; i < 10; ++i) {
      m_contacts.InsertItem(i, names[i]);
      m_contacts.SetItemText(i, 1, QString::number(10001 + i * 37));
      m_contacts.SetItemText(i, 2, i % 3 ? u"在线"_s : u"离开"_s);
      m_contacts.SetCheck(i, i % 4 == 0);
    }
    m_contacts.EnableSortIcon(true, 1);
    m_contacts.ColorSortColumn(true, 1);
    m_contacts.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  }

  void buildSortList() {
    m_files.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{300, 10, 560, 170}, this, 3002);
    m_files.SetHeadings(u"文件名,110;大小,70;日期,80"_s);
    m_files.AddItem(-1, {u"报告.doc"_s, u"120"_s, u"01/02/2009"_s});
    m_files.AddItem(-1, {u"行情.xls"_s, u"9"_s, u"31/01/2010"_s});
    m_files.AddItem(-1, {u"笔记.txt"_s, u"36"_s, u"15/06/2008"_s});
    m_files.Sort(1, TRUE);
  }

  // Cells with their own colours, a disabled row, check boxes under a checked header.
  void buildCellList() {
    m_cells.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 180, 290, 320}, this, 3003);
    m_cells.InsertColumn(0, u"股票"_s, LVCFMT_LEFT, 90);
    m_cells.InsertColumn(1, u"涨跌"_s, LVCFMT_RIGHT, 70);
    m_cells.InsertColumn(2, u"关注"_s, LVCFMT_CENTER, 80);
    const struct {
      const char16_t* name;
      const char16_t* change;
      COLORREF colour;
    } rows[] = {{u"浦发银行", u"+2.31%", RGB(200, 0, 0)},
                {u"万科A", u"-1.05%", RGB(0, 140, 0)},
                {u"中国石化", u"+0.42%", RGB(200, 0, 0)},
                {u"贵州茅台", u"停牌", RGB(0, 0, 0)}};
    for (int i = 0; i < 4; ++i) {
      m_cells.InsertItem(i, QString::fromUtf16(rows[i].name));
      m_cells.SetItemText(i, 1, QString::fromUtf16(rows[i].change), rows[i].colour, RGB(255, 250, 235));
      m_cells.SetItemText(i, 2, i % 2 ? u"是"_s : u"否"_s);
      m_cells.SetCheckbox(i, 2, i % 2);
      m_cells.SetItemToolTipText(i, 0, u"代码 60000%1"_s.arg(i));
    }
    m_cells.SetEnabled(3, FALSE);
    m_cells.SetHeaderCheckedState(2, 1);
    m_cells.header().ModifyProperty(1, 4);
    m_empty.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{300, 180, 560, 320}, this, 3004);
    m_empty.InsertColumn(0, u"空列表"_s, LVCFMT_LEFT, 120);
    m_empty.InsertColumn(1, u"说明"_s, LVCFMT_LEFT, 120);
  }

  void buildTree() {
    m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, RECT{570, 10, 770, 200}, this, 3005);
    const HTREEITEM friends = m_tree.InsertItem(u"我的好友"_s);
    for (const QString& name : {u"张三"_s, u"李四"_s, u"王五"_s}) m_tree.InsertItem(name, friends);
    const HTREEITEM groups = m_tree.InsertItem(u"我的群"_s);
    m_tree.InsertItem(u"股票交流群"_s, groups);
    m_tree.InsertItem(u"最近联系人"_s);
    m_tree.Expand(friends, TVE_EXPAND);
    m_tree.SelectItem(groups);
  }

  void buildEdits() {
    m_flat.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{572, 214, 768, 236}, this, 3006);
    m_flat.SetInputPromote(u"请输入号码"_s);
    m_digits.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{572, 246, 768, 268}, this, 3007);
    m_digits.SetWindowText(u"10001"_s);
    m_digits.SetChecked("0123456789");
    m_password.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL, RECT{572, 278, 768, 300}, this, 3008);
    m_password.SetWindowText(u"secret"_s);
  }

  CListCtrlEx m_contacts;
  CSortListCtrl m_files;
  CXListCtrl m_cells;
  CXListCtrl m_empty;
  VividTree m_tree;
  CFlatEdit m_flat;
  CFlatEdit m_digits;
  CPswEdit m_password;
};

}  // namespace

void ShowListsPage(CWnd* owner) {
  if (!owner || !owner->widget()) return;
  auto* page = new ListsPage;
  page->build(owner);
  // The page goes with its owner's window.
  QObject::connect(owner->widget(), &QObject::destroyed, [page] { delete page; });
}

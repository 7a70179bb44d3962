// The lists: the extended list (check boxes, a tinted sort column, a skinned scroll bar),
// the sortable list, the cell list (own colours, a disabled row, check boxes in cells and in
// a header), an empty cell list with its notice, the tree and the folder list.
#include "lookkit/folder_list.h"
#include "lookkit/list_ctrl_ex.h"
#include "lookkit/sort_list.h"
#include "lookkit/vivid_tree.h"
#include "lookkit/x_list_ctrl.h"
#include "pages.h"

using namespace Qt::StringLiterals;

namespace {

// Each list is filled by its own build function, and the controls are members that live as long as
// the page. The functions do not depend on one another, only on the page window.
class ListsPage : public GalleryPage {
 public:
  void build(CWnd* parent, const RECT& area) {
    // Must stay first: the titles and lists are all created as children of this window.
    createPage(parent, area);
    title(u"扩展列表（复选框、排序列着色）"_s, 12, 8, 280);
    buildExtendedList();
    title(u"可排序列表（按大小排序）"_s, 302, 8, 250);
    buildSortList();
    title(u"单元格列表（颜色、禁用行、复选框）"_s, 12, 196, 280);
    title(u"空的单元格列表"_s, 302, 196, 250);
    buildCellLists();
    title(u"树（展开、收起、选中）"_s, 562, 8, 180);
    buildTree();
    title(u"文件夹列表"_s, 562, 196, 180);
    buildFolders();
  }

 private:
  void buildExtendedList() {
    m_contacts.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{12, 28, 290, 186}, this, 3001);
    // Check boxes are switched on before any row exists, so that SetCheck below has boxes to set.
    m_contacts.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_LABELTIP);
    m_contacts.InsertColumn(0, u"昵称"_s, LVCFMT_LEFT, 110);
    m_contacts.InsertColumn(1, u"号码"_s, LVCFMT_RIGHT, 70);
    m_contacts.InsertColumn(2, u"状态"_s, LVCFMT_CENTER, 60);
    const QString names[] = {
        u"张三"_s,   u"李四"_s,  u"王五的名字很长很长"_s, u"赵六"_s, u"孙七"_s, u"周八"_s, u"吴九"_s, u"郑十"_s,
        u"钱十一"_s, u"陈十二"_s};
    // The row is inserted before its other cells are set. The numbers run from 10001 to 10334 in
    // steps of 37, rows 0, 3, 6 and 9 read as away, and rows 0, 4 and 8 are ticked. The bound of
    // 10 must match the names array.
    for (int i = 0; i < 10; ++i) {
      m_contacts.InsertItem(i, names[i]);
      m_contacts.SetItemText(i, 1, QString::number(10001 + i * 37));
      m_contacts.SetItemText(i, 2, i % 3 ? u"在线"_s : u"离开"_s);
      m_contacts.SetCheck(i, i % 4 == 0);
    }
    // Both calls address column 1, the numbers, which already rise from row to row as inserted.
    m_contacts.EnableSortIcon(true, 1);
    m_contacts.ColorSortColumn(true, 1);
    // Row 1 is not ticked, so selection and tick can be seen apart.
    m_contacts.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  }

  void buildSortList() {
    m_files.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{302, 28, 552, 186}, this, 3002);
    // Each heading is a name and a width, separated by semicolons. The widths 110, 60 and 80 add
    // up to 250, the width of the list.
    m_files.SetHeadings(u"文件名,110;大小,60;日期,80"_s);
    m_files.AddItem(-1, {u"报告.doc"_s, u"120"_s, u"01/02/2009"_s});
    m_files.AddItem(-1, {u"行情.xls"_s, u"9"_s, u"31/01/2010"_s});
    m_files.AddItem(-1, {u"笔记.txt"_s, u"36"_s, u"15/06/2008"_s});
    // Runs once the rows are in. The sizes tell a numeric sort from a textual one: by value they
    // go 9, 36, 120, as text 120, 36, 9.
    m_files.Sort(1, TRUE);
  }

  void buildCellLists() {
    m_cells.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{12, 216, 290, 356}, this, 3003);
    m_cells.InsertColumn(0, u"股票"_s, LVCFMT_LEFT, 90);
    m_cells.InsertColumn(1, u"涨跌"_s, LVCFMT_RIGHT, 70);
    m_cells.InsertColumn(2, u"关注"_s, LVCFMT_LEFT, 80);
    // The colour follows the change: red for a rise, green for a fall, black for the halted stock.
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
      // Text and tick use the same test, so they agree: rows 1 and 3 say yes and are ticked, rows
      // 0 and 2 say no and are not.
      m_cells.SetItemText(i, 2, i % 2 ? u"是"_s : u"否"_s);
      m_cells.SetCheckbox(i, 2, i % 2);
      // Gives the codes 600000 to 600003.
      m_cells.SetItemToolTipText(i, 0, u"代码 60000%1"_s.arg(i));
    }
    // Row 3 is also a ticked one, so the page shows a check box in a disabled row.
    m_cells.SetEnabled(3, FALSE);
    m_cells.SetHeaderCheckedState(2, 1);
    m_cells.Header().ModifyProperty(1, 4);
    // Gets columns but no rows, which is the state its notice is for.
    m_empty.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{302, 216, 552, 356}, this, 3004);
    m_empty.InsertColumn(0, u"空列表"_s, LVCFMT_LEFT, 120);
    m_empty.InsertColumn(1, u"说明"_s, LVCFMT_LEFT, 120);
  }

  void buildTree() {
    m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, RECT{562, 28, 740, 186},
                  this, 3005);
    // The handle is kept because the children are inserted under it.
    const HTREEITEM friends = m_tree.InsertItem(u"我的好友"_s);
    for (const QString& name : {u"张三"_s, u"李四"_s, u"王五"_s}) m_tree.InsertItem(name, friends);
    const HTREEITEM groups = m_tree.InsertItem(u"我的群"_s);
    m_tree.InsertItem(u"股票交流群"_s, groups);
    m_tree.InsertItem(u"最近联系人"_s);
    // Comes after the children, as a node without any has nothing to open. The groups node is
    // selected but not expanded, so open, closed and selected nodes are all in view.
    m_tree.Expand(friends, TVE_EXPAND);
    m_tree.SelectItem(groups);
  }

  void buildFolders() {
    m_folders.Create({}, WS_CHILD | WS_VISIBLE, RECT{562, 216, 740, 356}, this, 3006);
    // AddFolder returns the value that AddItem needs to place an entry in this folder.
    const int folder = m_folders.AddFolder(u"设置"_s, 0);
    for (const QString& name : {u"基本设置"_s, u"消息提醒"_s, u"安全设置"_s, u"文件传输"_s})
      m_folders.AddItem(name, folder, QString());
    m_folders.SetCurSel(1);
  }

  CListCtrlEx m_contacts;
  CSortListCtrl m_files;
  CXListCtrl m_cells;
  CXListCtrl m_empty;
  VividTree m_tree;
  CFolderList m_folders;
};

}  // namespace

// The pictures go unused; the parameter is there so that the signature fits PageMaker.
std::unique_ptr<GalleryPage> MakeListsPage(CWnd* parent, const RECT& area, const Pictures&) {
  auto page = std::make_unique<ListsPage>();
  page->build(parent, area);
  return page;
}

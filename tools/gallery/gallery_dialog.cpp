/*
 * Hosts the gallery's pages in one dialog and switches between them. OnInitDialog makes every page
 * up front from the kPages table, adding a tab for each, and showPage later changes only which
 * page is visible and which tab is selected. One index serves the table, m_pages and the tabs,
 * whose command ids are kIdFirstPage plus that index, so OnCommand gets the page back by
 * subtraction. OK and Cancel both end in CloseDialog, which stops the application's event loop.
 */
#include "gallery_dialog.h"

#include <QApplication>

#include "pictures.h"

using namespace Qt::StringLiterals;

namespace {

constexpr UINT kIdMenuButton = 1200;
constexpr UINT kIdBoxButton = 1201;
// Ids from here up to the number of pages belong to the tabs, 5000 to 5004 for five pages; other
// controls must stay outside that range.
constexpr UINT kIdFirstPage = 5000;
constexpr CSize kSize{780, 500};

// The title is UTF-16 for the tab; the name must be Latin-1, as pageName() decodes it that way.
struct PageKind {
  const char16_t* title;
  const char* name;
  PageMaker make;
};

// The order here is the order of tabs, ids and page indexes. Each entry widens the page bar by 90
// pixels: five end at x 458, and a ninth would pass the dialog's width of 780.
constexpr PageKind kPages[] = {{u"按钮", "buttons", &MakeButtonsPage},
                               {u"工具栏", "toolbars", &MakeToolbarsPage},
                               {u"文字与编辑", "text", &MakeTextPage},
                               {u"列表", "lists", &MakeListsPage},
                               {u"其他控件", "controls", &MakeControlsPage}};

}  // namespace

// Keeps a reference to the pictures, so they must outlive the dialog.
GalleryDialog::GalleryDialog(const Pictures& pictures) : CCommonDlg(1), m_pictures(pictures) { m_templateSize = kSize; }

// The window goes here, while the pages and controls are still alive, because members are
// destroyed only after this body. The test covers a dialog that was never created.
GalleryDialog::~GalleryDialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL GalleryDialog::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetCaption(u"Lookkit 控件一览"_s, FALSE);
  m_pageBar.Create(this, CRect(8, 32, 8 + 90 * int(std::size(kPages)), 58), 1100);
  m_pageBar.SetBitmap(m_pictures.gradient(u"page-n.bmp"_s, 90, 26, QColor(244, 247, 251), QColor(226, 233, 243)),
                      m_pictures.gradient(u"page-h.bmp"_s, 90, 26, QColor(255, 255, 255), QColor(210, 228, 250)),
                      m_pictures.gradient(u"page-s.bmp"_s, 90, 26, QColor(255, 255, 255), QColor(250, 252, 255)), {});
  m_pageBar.SetFontType(1);
  // Works out as x 8 to 772 and y 58 to 454: directly under the page bar and 10 pixels above the
  // buttons, which start at y 464.
  const CRect area(8, 58, kSize.cx - 8, kSize.cy - 46);
  for (std::size_t i = 0; i < std::size(kPages); ++i) {
    m_pageBar.AddItem(int(kIdFirstPage + i), QString::fromUtf16(kPages[i].title), -1, nullptr);
    m_pages.push_back(kPages[i].make(this, area, m_pictures));
  }
  const auto button = [this](CButtonEx& b, const QString& text, int left, UINT id) {
    b.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{left, kSize.cy - 36, left + 70, kSize.cy - 12}, this, id);
    b.SetDefaultBitmaps();
  };
  button(m_menuButton, u"菜单…"_s, 12, kIdMenuButton);
  button(m_boxButton, u"消息框…"_s, 88, kIdBoxButton);
  button(m_ok, u"确定"_s, kSize.cx - 152, IDOK);
  button(m_cancel, u"取消"_s, kSize.cx - 78, IDCANCEL);
  // Pages are created hidden, so without this call the dialog would open with an empty content
  // area.
  showPage(0);
  return TRUE;
}

// The index must lie between 0 and pageCount() - 1.
QString GalleryDialog::pageName(int index) const { return QString::fromLatin1(kPages[index].name); }

// An index that matches no page hides them all.
void GalleryDialog::showPage(int index) {
  for (int i = 0; i < pageCount(); ++i) m_pages[std::size_t(i)]->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
  m_pageBar.SelectItemByID(int(kIdFirstPage) + index);
}

// Each call replaces m_menu and destroys the previous menu, so a reference from an earlier call
// must not be used again. If the popup cannot be created, the menu returned has no items.
CMenuXP& GalleryDialog::menu() {
  m_menu = std::make_unique<CMenuXP>();
  if (m_menu->CreatePopupMenu()) {
    m_menu->AppendODMenu(0, new CMenuXPText(1, u"打开聊天窗口"_s));
    m_menu->AppendODMenu(MF_CHECKED, new CMenuXPText(2, u"显示在线联系人"_s));
    m_menu->AppendSeparator();
    m_menu->AppendODMenu(MF_GRAYED, new CMenuXPText(3, u"发送文件"_s));
    m_menu->AppendODMenu(MF_DEFAULT, new CMenuXPText(4, u"退出"_s));
  }
  return *m_menu;
}

CPoint GalleryDialog::menuPoint() const {
  CRect rect;
  m_menuButton.GetWindowRect(&rect);
  return CPoint(rect.left, rect.bottom);
}

BOOL GalleryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  if (id >= kIdFirstPage && id < kIdFirstPage + std::size(kPages)) {
    showPage(int(id - kIdFirstPage));
    return TRUE;
  }
  if (id == kIdMenuButton && HIWORD(DWORD(wParam)) == BN_CLICKED) {
    // TPM_RETURNCMD hands the choice back as the return value instead of sending a command; it is
    // dropped, as the items are only for show.
    const CPoint at = menuPoint();
    (void)menu().TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, at.x, at.y, this);
    return TRUE;
  }
  if (id == kIdBoxButton && HIWORD(DWORD(wParam)) == BN_CLICKED) {
    (void)MessageBox(u"确定要删除这个帐号吗？删除后，保存的密码也会一起删除。"_s, u"删除帐号"_s,
                     MB_YESNO | MB_ICONQUESTION);
    return TRUE;
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

// Only asks the event loop to end; the window itself stays until the destructor.
void GalleryDialog::CloseDialog() { QApplication::quit(); }

// Tabs, the progress bar, the skinned combo boxes (normal and disabled), a splitter between
// two panes with skinned scroll bars, and a web view showing local HTML.
#include <array>

#include <QListWidget>

#include "lookkit/drawing.h"
#include "lookkit/graph_combo.h"
#include "lookkit/progress_bar.h"
#include "lookkit/scroll_skin.h"
#include "lookkit/skin_scroll_bar.h"
#include "lookkit/splitter_bar.h"
#include "lookkit/tab_ctrl_x.h"
#include "lookkit/web_view.h"
#include "pages.h"
#include "pictures.h"

using namespace Qt::StringLiterals;

namespace {

// Every control is a member, so it lives exactly as long as the page. Coordinates in build() count
// from the page's own top-left corner, not the dialog's.
class ControlsPage : public GalleryPage {
 public:
  void build(CWnd* parent, const RECT& area, const Pictures& pictures) {
    // Has to run before any control is made, because each Create below names this page as its
    // parent.
    createPage(parent, area);
    title(u"选项卡（选中第一项）"_s, 12, 8);
    m_tabs.Create(this, CRect(12, 28, 400, 56), 2001);
    // gradient() has written each file by the time it returns the path, so SetBitmap gets names of
    // files that already exist.
    m_tabs.SetBitmap(pictures.gradient(u"tab-n.bmp"_s, 70, 26, QColor(244, 247, 251), QColor(226, 233, 243)),
                     pictures.gradient(u"tab-h.bmp"_s, 70, 26, QColor(255, 255, 255), QColor(210, 228, 250)),
                     pictures.gradient(u"tab-s.bmp"_s, 70, 26, QColor(255, 255, 255), QColor(255, 255, 255)), {});
    m_tabs.SetFontType(1);
    // Only the first element spells out std::pair; the braces after it are converted to that type.
    for (const auto& [id, text] : {std::pair{1, u"好友"_s}, {2, u"群组"_s}, {3, u"最近"_s}})
      m_tabs.AddItem(id, text, -1, nullptr);

    title(u"进度条（62%）"_s, 12, 66);
    m_progress.Create(RECT{12, 88, 300, 100}, this, 2002);
    // The final false leaves out the side borders gradient() draws by default. The height of 12
    // equals that of the bar, 88 to 100.
    m_progress.put_background_file(
        pictures.gradient(u"pb-b.bmp"_s, 8, 12, QColor(235, 238, 242), QColor(220, 224, 230), false));
    m_progress.put_foreground_file(
        pictures.gradient(u"pb-f.bmp"_s, 8, 12, QColor(120, 190, 250), QColor(40, 120, 210), false));
    m_progress.SetPos(62);

    title(u"组合框（常态、禁用）"_s, 420, 8);
    // The boxes lie 32 pixels apart: the first spans y 30 to 50, the second 62 to 82, with ids
    // 2006 and 2007.
    for (int i = 0; i < 2; ++i) {
      CGraphComboBox& combo = m_combos[std::size_t(i)];
      combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{420, 30 + i * 32, 580, 50 + i * 32},
                   this, 2006 + i);
      for (const QString& item : {u"在线"_s, u"忙碌"_s, u"离开"_s, u"隐身"_s}) combo.AddString(item);
      // The items must be in first, since this selects by index: the first box shows item 0, the
      // second item 1.
      combo.SetCurSel(i);
    }
    m_combos[1].EnableWindow(FALSE);

    title(u"分隔条与皮肤滚动条"_s, 12, 110);
    InitSkin(lookkit::SkinPath(u"public\\scrollbar\\sbskin.bmp"_s));
    // The panes and the splitter share edges: left pane 12 to 172, splitter 172 to 178, right pane
    // 178 to 330. Change one of these and its neighbours must follow, as must m_nThickness, the 6
    // pixels between the panes.
    m_leftPane.Create(u"Pane"_s, {}, WS_CHILD | WS_VISIBLE, RECT{12, 132, 172, 352}, this, 2008);
    m_rightPane.Create(u"Pane"_s, {}, WS_CHILD | WS_VISIBLE, RECT{178, 132, 330, 352}, this, 2009);
    // The pane's widget is the Qt parent and deletes the list, so no member holds it.
    auto* list = new QListWidget(m_leftPane.Widget());
    lookkit::InstallSkinScrollBars(list);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 1; i <= 40; ++i) list->addItem(u"联系人 %1 的一个很长的备注名"_s.arg(i));
    list->setGeometry(0, 0, 160, 220);
    // A Qt child added to a parent that has already been shown stays hidden until it is shown
    // itself.
    list->show();
    m_splitter.Create(WS_CHILD | WS_VISIBLE, RECT{172, 132, 178, 352}, this, 2010, 0);
    m_splitter.m_nThickness = 6;
    m_splitter.SetSplitterColor(RGB(226, 233, 243));
    // Takes window handles, so both panes must have been created by now.
    m_splitter.SetPanes(m_leftPane.m_hWnd, m_rightPane.m_hWnd);

    title(u"网页视图（本地网页）"_s, 350, 110);
    m_web.Create(WS_CHILD | WS_VISIBLE, RECT{350, 132, 740, 352}, this, 2011);
    m_web.Page()->SetHtml(
        u"<html><body style='background:#f4f8fd;font-size:12px'><h3>群公告</h3><p>欢迎来到股票交流群。"
        "<a href='https://example.com/'>查看详情</a></p></body></html>"_s);
  }

 private:
  CTabCtrlX m_tabs;
  CProgressBar m_progress;
  std::array<CGraphComboBox, 2> m_combos;
  CWnd m_leftPane;
  CWnd m_rightPane;
  // Declared after the panes, so it is destroyed before the windows whose handles it was given.
  CSplitterBar m_splitter;
  CWYWebView m_web;
};

}  // namespace

// Construction and build() are separate steps; the page comes back filled but hidden, and the
// caller owns it.
std::unique_ptr<GalleryPage> MakeControlsPage(CWnd* parent, const RECT& area, const Pictures& pictures) {
  auto page = std::make_unique<ControlsPage>();
  page->build(parent, area, pictures);
  return page;
}

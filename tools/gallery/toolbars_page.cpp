// The two toolbars (with checked, split, drop-down and disabled buttons and the overflow
// chevron), laid out by a dock panel, and a blinking button.
#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/layout.h"
#include "lookkit/toolbar_x.h"
#include "pages.h"
#include "pictures.h"
#include "port/ui/image_list.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// m_icons16 is declared before the bars that hold a pointer to it, so it is destroyed after them;
// keep that order.
class ToolbarsPage : public GalleryPage {
 public:
  void build(CWnd* parent, const RECT& area, const Pictures& pictures) {
    // The page window has to exist first, as the bars take it as parent and the dock panel takes
    // its handle.
    createPage(parent, area);
    title(u"按钮工具栏（文字在右、选中、分割、下拉、禁用、溢出）"_s, 12, 8);
    toolbar(pictures);
    title(u"图标工具栏（常态、选中、带菜单、禁用）"_s, 12, 96);
    itemBar(pictures);
    title(u"窄工具栏：放不下的按钮进入溢出菜单"_s, 12, 184);
    layOut();
  }

 private:
  void toolbar(const Pictures& pictures) {
    // Six 16 by 16 images, enough for the indices 0 to 5 in the button table; magenta is the mask
    // colour of the strip.
    m_icons16.Create(16, 16, ILC_MASK | ILC_COLOR24, 6, 1);
    CBitmap strip;
    strip.LoadFromFile(pictures.path(u"icons16.bmp"_s), std::nullopt);
    m_icons16.Add(&strip, RGB(255, 0, 255));
    // Both bars get the same look and buttons and differ only in control id here; layOut later
    // gives m_narrow too little width.
    for (CDORToolBarCtrl* bar : {&m_toolbar, &m_narrow}) {
      bar->CreateEx(this, DTBS_TEXTRIGHT | DTBS_FILLBUTTONS | DTBS_FLAT | DTBS_OVERFLOW | DTBS_ROUNDBORDER, WS_VISIBLE,
                    RECT{0, 0, 100, 30}, bar == &m_toolbar ? 0xE814 : 0xE816);
      bar->SetImageList(&m_icons16, 0x1);
      bar->SetBackColor(RGB(236, 242, 250));
      bar->SetClientEdgeColor(RGB(255, 255, 255), RGB(190, 205, 225));
      bar->SetButtonColor(RGB(214, 232, 252), 0x2);
      bar->SetButtonColor(RGB(190, 214, 246), 0x4);
      bar->SetRoundBorderColor(RGB(110, 150, 210));
      bar->SetExtendImageList(CDORToolBarCtrl::GetToolBarExtendImageList(0));
      const DWORD autoSize = DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT;
      const struct {
        const char16_t* text;
        int image;
        DWORD flags;
      } buttons[] = {{u"新建", 0, 0},
                     {u"打开", 1, 0},
                     {u"", -1, DTBB_SEPARATOR},
                     {u"列表", 2, DTBB_CHECK | DTBB_GROUP | DTBB_CHECKED},
                     {u"图标", 3, DTBB_CHECK | DTBB_GROUP},
                     {u"", -1, DTBB_SEPARATOR},
                     {u"发送", 4, DTBB_SPLIT},
                     {u"更多", 5, DTBB_DROPDOWN},
                     {u"停用", 0, DTBB_DISABLED},
                     {u"设置", 1, 0},
                     {u"帮助", 2, 0}};
      // Commands count up over the whole table, separators included: the first button is 2000, the
      // first separator 2002 and the last button 2010. Inserting a row shifts the numbers after
      // it.
      int command = 2000;
      for (const auto& b : buttons)
        bar->AddButton(QString::fromUtf16(b.text), b.image, command++, b.flags | autoSize, 0);
      bar->SetButtonTip(0, u"新建一个会话"_s);
    }
  }

  void itemBar(const Pictures& pictures) {
    m_itemBar.Create(this, RECT{0, 0, 400, 36}, 0xE815);
    m_itemBar.SetBitmap(pictures.path(u"bar-n.bmp"_s), pictures.path(u"bar-h.bmp"_s), pictures.path(u"bar-c.bmp"_s),
                        pictures.path(u"bar-ch.bmp"_s));
    m_itemBar.SetStateBitmap(pictures.path(u"arrow.bmp"_s));
    m_itemBar.SetImageList(pictures.path(u"icons24.bmp"_s), 24, 24);
    m_itemBar.ShowText(FALSE);
    m_itemBar.LockUpdate();
    // Item ids 10 to 14 use images 0 to 4; below, 11 is checked, 12 gets a menu and 14 is
    // disabled, which leaves 10 and 13 in the normal state.
    for (int i = 0; i < 5; ++i) m_itemBar.AddItem(10 + i, {}, i);
    m_itemBar.CheckItem(11, true);
    m_itemBar.EnableItemMenu(12, true);
    m_itemBar.EnableItem(14, false);
    m_itemBar.UnlockUpdate(TRUE);
  }

  // A dock layout: each bar in a strip docked to the top, under its title.
  void layOut() {
    m_frames.clear();
    m_panel = CDockPanel();
    m_panel.SetHostWindow(m_hWnd);
    // Wraps a bar in a strip of the given size. A positive width is used as it stands, 0 starts
    // from the bar's present width and turns on automatic width, and a negative one keeps the
    // present width. The client rectangle is read here, so the bar must have been created.
    const auto holding = [](CWnd& child, SIZE size, int width) {
      CIFrame frame;
      frame.put_size(size);
      CIFrame inner;
      inner.hwnd = child.m_hWnd;
      inner.put_point(1);
      inner.put_margin(CRect(12, 4, 12, 4));
      CRect rect;
      child.GetClientRect(&rect);
      inner.put_size(SIZE{width > 0 ? width : rect.Width(), rect.Height()});
      inner.put_autoWidth(width == 0);
      frame.AddElement(inner);
      return frame;
    };
    const auto dock = [](int side) {
      IBaseData* raw = nullptr;
      // A null pointer comes back when the data object cannot be created.
      if (!BaseData::CreateData(&raw)) return ComPtr<IBaseData>();
      auto data = ComPtr<IBaseData>::Adopt(raw);
      data->SetInt(u"dock", side);
      return data;
    };
    const auto gap = [](int height) {
      CIFrame frame;
      frame.put_size(SIZE{0, height});
      return frame;
    };
    m_frames.reserve(6);
    // The gaps leave room for the titles drawn by build. Stacked from the top, they cover 0 to 26,
    // 88 to 114 and 176 to 202, and the titles stand at 8, 96 and 184. Changing a strip height
    // means moving the titles below it.
    m_frames.push_back(gap(26));
    m_frames.push_back(holding(m_toolbar, SIZE{0, 62}, 0));
    m_frames.push_back(gap(26));
    m_frames.push_back(holding(m_itemBar, SIZE{0, 62}, -1));
    m_frames.push_back(gap(26));
    m_frames.push_back(holding(m_narrow, SIZE{0, 44}, 260));
    // The panel is given addresses into m_frames, so the frames are added only once the vector is
    // complete; a later push_back could move them. The temporary from dock lives until AddFrame
    // returns.
    for (CIFrame& frame : m_frames) m_panel.AddFrame(&frame, dock(2).get());
    m_panel.Layout();
  }

  CImageList m_icons16;
  CDORToolBarCtrl m_toolbar;
  CDORToolBarCtrl m_narrow;
  CToolBarX m_itemBar;
  CDockPanel m_panel;
  std::vector<CIFrame> m_frames;
};

}  // namespace

std::unique_ptr<GalleryPage> MakeToolbarsPage(CWnd* parent, const RECT& area, const Pictures& pictures) {
  auto page = std::make_unique<ToolbarsPage>();
  page->build(parent, area, pictures);
  return page;
}

// A gallery of the skin library's controls with the default skin, for people to look at:
// a common skinned dialog holding a dock layout with both toolbars, push buttons, check
// boxes and a menu button.
//
//   lookkit_gallery                      shows the gallery
//   lookkit_gallery --screenshot out.png  writes a picture of the screen around it, with its
//                                        menu open, and exits (run it under Xvfb)
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "controls_page.h"
#include "lists_page.h"
#include "lookkit/button_ex.h"
#include "lookkit/check_box.h"
#include "lookkit/common_dlg.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/drawing.h"
#include "lookkit/layout.h"
#include "lookkit/menu_xp.h"
#include "lookkit/toolbar_x.h"
#include "port/ui/image_list.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

constexpr UINT kIdMenuButton = 1200;

// Pictures the controls take from their owners, drawn once into a scratch folder.
class Pictures {
 public:
  Pictures() {
    // Sixteen-pixel icons: coloured rounded squares with a white mark.
    const QColor colours[] = {QColor(58, 126, 214), QColor(46, 160, 90), QColor(230, 150, 40), QColor(200, 70, 70),
                              QColor(130, 90, 200), QColor(40, 150, 170)};
    QImage icons(16 * 6, 16, QImage::Format_RGB32);
    icons.fill(QColor(255, 0, 255));
    QPainter p(&icons);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
      p.setBrush(colours[i]);
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(QRectF(i * 16 + 1, 1, 14, 14), 3, 3);
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(QPointF(i * 16 + 4.5, 8), QPointF(i * 16 + 11.5, 8));
    }
    p.end();
    icons.save(path(u"icons16.bmp"_s), "BMP");
    icons.scaled(24 * 6, 24).save(path(u"icons24.bmp"_s), "BMP");
    bar(u"bar-n.bmp"_s, QColor(248, 250, 253), QColor(226, 233, 243), QColor(226, 233, 243));
    bar(u"bar-h.bmp"_s, QColor(255, 255, 255), QColor(210, 228, 250), QColor(120, 160, 220));
    bar(u"bar-c.bmp"_s, QColor(200, 220, 246), QColor(226, 238, 252), QColor(80, 130, 200));
    bar(u"bar-ch.bmp"_s, QColor(190, 214, 246), QColor(214, 232, 252), QColor(60, 110, 190));
    QImage arrow(10, 10, QImage::Format_RGB32);
    arrow.fill(QColor(255, 0, 255));
    for (int row = 0; row < 3; ++row)
      for (int x = 2 + row; x < 7 - row; ++x) arrow.setPixel(x, 4 + row, qRgb(60, 60, 60));
    arrow.save(path(u"arrow.bmp"_s), "BMP");
    for (int i = 0; i < 6; ++i) box(i);
  }
  QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

 private:
  // A 100 x 36 three-slice state bitmap: a gradient with a border and magenta corners.
  void bar(const QString& name, QColor top, QColor bottom, QColor border) {
    QImage image(100, 36, QImage::Format_RGB32);
    for (int y = 0; y < 36; ++y) {
      const double t = y / 35.0;
      const QColor c(int(top.red() + (bottom.red() - top.red()) * t), int(top.green() + (bottom.green() - top.green()) * t),
                     int(top.blue() + (bottom.blue() - top.blue()) * t));
      for (int x = 0; x < 100; ++x) image.setPixel(x, y, c.rgb());
    }
    if (border != bottom) {
      QPainter p(&image);
      p.setPen(border);
      p.drawRect(0, 0, 99, 35);
      p.end();
      for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 35), QPoint(99, 35)})
        image.setPixel(corner, qRgb(255, 0, 255));
    }
    image.save(path(name), "BMP");
  }
  // Check-box pictures: unchecked and checked, each normal, highlighted and pushed.
  void box(int state) {
    QImage image(13, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const int light = state % 3;
    p.setPen(light == 0 ? QColor(120, 140, 170) : QColor(60, 120, 210));
    p.setBrush(light == 2 ? QColor(210, 225, 245) : QColor(255, 255, 255));
    p.drawRect(0, 0, 12, 12);
    if (state >= 3) {
      p.setPen(QPen(QColor(30, 90, 180), 2));
      p.drawLine(3, 6, 5, 9);
      p.drawLine(5, 9, 10, 3);
    }
    p.end();
    image.save(path(u"box%1.png"_s.arg(state)), "PNG");
  }
  QTemporaryDir m_dir;
};

class GalleryDialog : public CCommonDlg {
 public:
  explicit GalleryDialog(const Pictures& pictures) : CCommonDlg(1), m_pictures(pictures) {
    m_templateSize = CSize(620, 400);
  }

  BOOL OnInitDialog() override {
    CCommonDlg::OnInitDialog();
    SetCaption(u"Lookkit 控件一览"_s, FALSE);
    createToolbars();
    createButtons();
    layOut();
    return TRUE;
  }

  void OnBnClickedButtonClose() override { QApplication::quit(); }

  // The menu the menu button opens, for the screenshot.
  CMenuXP& menu() {
    if (m_menu.CreatePopupMenu()) {
      m_menu.AppendODMenu(0, new CMenuXPText(1, u"打开聊天窗口"_s));
      m_menu.AppendODMenu(MF_CHECKED, new CMenuXPText(2, u"显示在线联系人"_s));
      m_menu.AppendSeparator();
      m_menu.AppendODMenu(MF_GRAYED, new CMenuXPText(3, u"发送文件"_s));
      m_menu.AppendODMenu(0, new CMenuXPText(4, u"退出"_s));
    }
    return m_menu;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(DWORD(wParam)) == kIdMenuButton) {
      CRect rect;
      m_menuButton.GetWindowRect(&rect);
      menu().TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
      return 0;
    }
    if (message == WM_SIZE) {
      const LRESULT result = CCommonDlg::WindowProc(message, wParam, lParam);
      layOut();
      return result;
    }
    return CCommonDlg::WindowProc(message, wParam, lParam);
  }

 private:
  void createToolbars() {
    m_icons16.Create(16, 16, ILC_MASK | ILC_COLOR24, 6, 1);
    CBitmap strip;
    strip.LoadFromFile(m_pictures.path(u"icons16.bmp"_s), std::nullopt);
    m_icons16.Add(&strip, RGB(255, 0, 255));

    m_toolbar.CreateEx(this, DTBS_TEXTRIGHT | DTBS_FILLBUTTONS | DTBS_FLAT | DTBS_OVERFLOW | DTBS_ROUNDBORDER,
                       WS_VISIBLE, RECT{0, 0, 100, 30}, 0xE814);
    m_toolbar.SetImageList(&m_icons16, 0x1);
    m_toolbar.SetBackColor(RGB(236, 242, 250));
    m_toolbar.SetClientEdgeColor(RGB(255, 255, 255), RGB(190, 205, 225));
    m_toolbar.SetButtonColor(RGB(214, 232, 252), 0x2);
    m_toolbar.SetButtonColor(RGB(190, 214, 246), 0x4);
    m_toolbar.SetRoundBorderColor(RGB(110, 150, 210));
    m_toolbar.SetExtendImageList(CDORToolBarCtrl::GetToolBarExtendImageList(0));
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
    int command = 2000;
    for (const auto& b : buttons) m_toolbar.AddButton(QString::fromUtf16(b.text), b.image, command++, b.flags | autoSize, 0);
    m_toolbar.SetButtonTip(0, u"新建一个会话"_s);

    m_itemBar.Create(this, RECT{0, 0, 400, 36}, 0xE815);
    m_itemBar.SetBitmap(m_pictures.path(u"bar-n.bmp"_s), m_pictures.path(u"bar-h.bmp"_s),
                        m_pictures.path(u"bar-c.bmp"_s), m_pictures.path(u"bar-ch.bmp"_s));
    m_itemBar.SetStateBitmap(m_pictures.path(u"arrow.bmp"_s));
    m_itemBar.SetImageList(m_pictures.path(u"icons24.bmp"_s), 24, 24);
    m_itemBar.ShowText(FALSE);
    m_itemBar.LockUpdate();
    for (int i = 0; i < 5; ++i) m_itemBar.AddItem(10 + i, {}, i);
    m_itemBar.CheckItem(11, true);
    m_itemBar.EnableItemMenu(12, true);
    m_itemBar.EnableItem(14, false);
    m_itemBar.UnlockUpdate(TRUE);
  }

  void createButtons() {
    m_ok.Create(u"确定"_s, WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 22}, this, IDOK);
    m_ok.SetDefaultBitmaps();
    m_cancel.Create(u"取消"_s, WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 22}, this, IDCANCEL);
    m_cancel.SetDefaultBitmaps();
    m_disabled.Create(u"不可用"_s, WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 22}, this, 1101);
    m_disabled.SetDefaultBitmaps();
    m_disabled.EnableWindow(FALSE);
    m_wide.Create(u"三段拉伸的宽按钮"_s, WS_CHILD | WS_VISIBLE, RECT{0, 0, 180, 24}, this, 1102);
    m_wide.SetInSideDefaultBitmaps();
    m_menuButton.Create(u"菜单…"_s, WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 22}, this, kIdMenuButton);
    m_menuButton.SetDefaultBitmaps();

    for (int i = 0; i < 2; ++i) {
      CCheckButton& box = i == 0 ? m_check : m_radio;
      box.Create(CRect(0, 0, 150, 18), this, 1110 + i);
      box.put_uncheckedNormalTexture(m_pictures.path(u"box0.png"_s));
      box.put_uncheckedHighlightTexture(m_pictures.path(u"box1.png"_s));
      box.put_uncheckedPushedTexture(m_pictures.path(u"box2.png"_s));
      box.put_checkedNormalTexture(m_pictures.path(u"box3.png"_s));
      box.put_checkedHighlightTexture(m_pictures.path(u"box4.png"_s));
      box.put_checkedPushedTexture(m_pictures.path(u"box5.png"_s));
      box.put_text(i == 0 ? u"登录时显示主窗口"_s : u"自动回复"_s);
      box.put_check(i == 0);
    }
  }

  // A dock layout over the content area: toolbars on top, buttons at the bottom, check
  // boxes and the wide button below them, the menu button filling the rest (at its top-left).
  void layOut() {
    if (!m_toolbar.m_hWnd) return;
    m_frames.clear();
    m_panel = CDockPanel();
    m_panel.SetHostWindow(m_hWnd);
    const auto holding = [](CWnd& child, SIZE size, bool stretch) {
      CIFrame frame;
      frame.put_size(size);
      CIFrame inner;
      inner.hwnd = child.m_hWnd;
      inner.put_point(1);
      inner.put_margin(CRect(8, 4, 8, 4));
      CRect rect;
      child.GetClientRect(&rect);
      inner.put_size(rect.Size());
      inner.put_autoWidth(stretch);
      frame.AddElement(inner);
      return frame;
    };
    const auto dock = [](int side) {
      IBaseData* raw = nullptr;
      if (!BaseData::CreateData(&raw)) return ComPtr<IBaseData>();
      auto data = ComPtr<IBaseData>::adopt(raw);
      data->SetInt(u"dock", side);
      return data;
    };
    m_frames.reserve(8);
    // The caption row, the toolbars, a strip for the bottom buttons, then the columns.
    CIFrame caption;
    caption.put_size(SIZE{0, 28});
    m_frames.push_back(caption);
    m_frames.push_back(holding(m_toolbar, SIZE{0, 38}, true));
    m_frames.push_back(holding(m_itemBar, SIZE{0, 44}, false));
    CIFrame bottom;
    bottom.put_size(SIZE{0, 40});
    m_frames.push_back(bottom);
    m_frames.push_back(holding(m_check, SIZE{0, 28}, false));
    m_frames.push_back(holding(m_radio, SIZE{0, 28}, false));
    m_frames.push_back(holding(m_wide, SIZE{0, 36}, false));
    m_frames.push_back(holding(m_menuButton, SIZE{}, false));
    const int sides[] = {2, 2, 2, 3, 2, 2, 2, 4};
    for (std::size_t i = 0; i < m_frames.size(); ++i) m_panel.AddFrame(&m_frames[i], dock(sides[i]).get());
    m_panel.Layout();
    // The two bottom buttons sit side by side at the right, the disabled one beside them.
    CRect client;
    GetClientRect(&client);
    m_cancel.MoveTo(client.right - 76, client.bottom - 32);
    m_ok.MoveTo(client.right - 144, client.bottom - 32);
    m_disabled.MoveTo(client.right - 212, client.bottom - 32);
  }

  const Pictures& m_pictures;
  CImageList m_icons16;
  CDORToolBarCtrl m_toolbar;
  CToolBarX m_itemBar;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CButtonEx m_disabled;
  CButtonEx m_wide;
  CButtonEx m_menuButton;
  CCheckButton m_check;
  CCheckButton m_radio;
  CMenuXP m_menu;
  CDockPanel m_panel;
  std::vector<CIFrame> m_frames;
};

// The screen around the dialog, with its menu open below the menu button; without a screen
// to read (an offscreen platform), the dialog alone.
void writeScreenshot(GalleryDialog& dialog, const QString& file, QApplication& app, int& result) {
  CRect button;
  dialog.GetDlgItem(kIdMenuButton)->GetWindowRect(&button);
  QMenu* menu = dialog.menu().qmenu();
  menu->popup(QPoint(button.left, button.bottom + 2));
  QTimer::singleShot(400, &app, [&dialog, file, &app, &result] {
    // Every gallery window, with a margin.
    QRect area;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) area |= window->frameGeometry();
    area.adjust(-12, -12, 12, 12);
    QImage picture;
    if (QScreen* screen = QGuiApplication::primaryScreen())
      picture = screen->grabWindow(0).toImage().copy(area);
    if (picture.isNull() || picture.width() == 0) picture = dialog.widget()->grab().toImage();
    result = picture.save(file) ? 0 : 1;
    app.quit();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption screenshot(u"screenshot"_s, u"Write a picture of the gallery to <file> and exit."_s,
                                      u"file"_s);
  parser.addOption(screenshot);
  parser.process(app);

  Pictures pictures;
  GalleryDialog dialog(pictures);
  if (!dialog.Create(1)) return 1;
  dialog.ShowWindow(SW_SHOW);
  ShowControlsPage(&dialog);
  ShowListsPage(&dialog);
  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    int result = 1;
    dialog.MoveWindow(24, 24, 620, 400);
    QTimer::singleShot(300, &app, [&] { writeScreenshot(dialog, file, app, result); });
    app.exec();
    return result;
  }
  return app.exec();
}

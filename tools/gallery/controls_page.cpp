#include "controls_page.h"

#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

#include "lookkit/drawing.h"
#include "lookkit/folder_list.h"
#include "lookkit/graph_combo.h"
#include "lookkit/progress_bar.h"
#include "lookkit/scroll_skin.h"
#include "lookkit/skin_scroll_bar.h"
#include "lookkit/splitter_bar.h"
#include "lookkit/statics.h"
#include "lookkit/tab_ctrl_x.h"

using namespace Qt::StringLiterals;

namespace {

// A vertical two-colour picture saved as a bitmap in the scratch folder, with side borders
// when `framed`.
QString picture(QTemporaryDir& dir, const QString& name, int w, int h, QColor top, QColor bottom, bool framed = true) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const qreal t = h > 1 ? qreal(y) / (h - 1) : 0;
    const QColor c = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                      top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                      top.blueF() + (bottom.blueF() - top.blueF()) * t);
    for (int x = 0; x < w; ++x) image.setPixel(x, y, framed && (x == 0 || x == w - 1) ? QColor(150, 170, 200).rgb() : c.rgb());
  }
  const QString path = dir.filePath(name);
  image.save(path, "BMP");
  return path;
}

class ControlsPage : public CWnd {
 public:
  void build(CWnd* owner) {
    CRect place;
    owner->GetWindowRect(&place);
    CreateEx(0, u"Gallery"_s, u"Lookkit 控件一览（二）"_s, WS_POPUP | WS_CAPTION | WS_VISIBLE,
             RECT{place.right + 16, place.top, place.right + 16 + 460, place.top + 400}, owner, 0);

    m_tabs.Create(this, CRect(10, 10, 400, 40), 2001);
    m_tabs.SetBitmap(picture(m_dir, u"tab-n.bmp"_s, 70, 26, QColor(244, 247, 251), QColor(226, 233, 243)),
                     picture(m_dir, u"tab-h.bmp"_s, 70, 26, QColor(255, 255, 255), QColor(210, 228, 250)),
                     picture(m_dir, u"tab-s.bmp"_s, 70, 26, QColor(255, 255, 255), QColor(255, 255, 255)), {});
    m_tabs.SetFontType(1);
    for (const auto& [id, text] : {std::pair{1, u"好友"_s}, {2, u"群组"_s}, {3, u"最近"_s}})
      m_tabs.AddItem(id, text, -1, nullptr);

    m_progress.Create(RECT{10, 50, 250, 62}, this, 2002);
    m_progress.put_background_file(picture(m_dir, u"pb-b.bmp"_s, 8, 12, QColor(235, 238, 242), QColor(220, 224, 230), false));
    m_progress.put_foreground_file(picture(m_dir, u"pb-f.bmp"_s, 8, 12, QColor(120, 190, 250), QColor(40, 120, 210), false));
    m_progress.SetPos(62);

    m_linkLabel.Create(u"Static"_s, u"访问帮助页面"_s, WS_CHILD | WS_VISIBLE, RECT{270, 48, 440, 66}, this, 2003);
    m_link.Attach(m_linkLabel.m_hWnd, -1);
    m_link.SetLink(u"访问帮助页面"_s, u"https://example.com/help"_s, 1);
    m_text.Create(u"蓝底白字的说明文字"_s, WS_CHILD | WS_VISIBLE, RECT{10, 74, 250, 94}, this, 2004);
    m_text.SetStyle(RGB(255, 255, 255), 0, TRUE, FALSE);
    m_text.SetDrawTextFormat(DT_VCENTER | DT_SINGLELINE | DT_CENTER);
    m_text.SetDefaultBrush(RGB(58, 126, 214));

    m_folders.Create({}, WS_CHILD | WS_VISIBLE, RECT{10, 104, 150, 250}, this, 2005);
    const int folder = m_folders.AddFolder(u"设置"_s, 0);
    for (const QString& name : {u"基本设置"_s, u"消息提醒"_s, u"安全设置"_s, u"文件传输"_s})
      m_folders.AddItem(name, folder, QString());
    m_folders.SetCurSel(1);

    m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{170, 104, 330, 126}, this, 2006);
    for (const QString& item : {u"在线"_s, u"忙碌"_s, u"离开"_s, u"隐身"_s}) m_combo.AddString(item);
    m_combo.SetCurSel(0);

    InitSkin(lookkit::SkinPath(u"public\\scrollbar\\sbskin.bmp"_s));
    m_leftPane.Create(u"Pane"_s, {}, WS_CHILD | WS_VISIBLE, RECT{170, 140, 290, 380}, this, 2007);
    m_rightPane.Create(u"Pane"_s, {}, WS_CHILD | WS_VISIBLE, RECT{296, 140, 450, 380}, this, 2008);
    auto* list = new QListWidget(m_leftPane.widget());
    lookkit::InstallSkinScrollBars(list);
    for (int i = 1; i <= 40; ++i) list->addItem(u"联系人 %1"_s.arg(i));
    list->setGeometry(0, 0, 120, 240);
    list->show();
    m_splitter.Create(WS_CHILD | WS_VISIBLE, RECT{290, 140, 296, 380}, this, 2009, 0);
    m_splitter.m_nThickness = 6;
    m_splitter.SetSplitterColor(RGB(226, 233, 243));
    m_splitter.SetPanes(m_leftPane.m_hWnd, m_rightPane.m_hWnd);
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
  QTemporaryDir m_dir;
  CTabCtrlX m_tabs;
  CProgressBar m_progress;
  CWnd m_linkLabel;
  CHyperLink m_link;
  CStaticText m_text;
  CFolderList m_folders;
  CGraphComboBox m_combo;
  CWnd m_leftPane;
  CWnd m_rightPane;
  CSplitterBar m_splitter;
};

}  // namespace

void ShowControlsPage(CWnd* owner) {
  if (!owner || !owner->widget()) return;
  auto* page = new ControlsPage;
  page->build(owner);
  // The page goes with its owner's window.
  QObject::connect(owner->widget(), &QObject::destroyed, [page] { delete page; });
}

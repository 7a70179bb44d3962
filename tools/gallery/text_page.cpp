// Static texts, labels with their own colours, links (normal and under the mouse), image
// statics, and the edits: prompt, restricted characters, read-only, disabled, password and
// the growing edit.
#include <array>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "lookkit/flat_edit.h"
#include "lookkit/statics.h"
#include "pages.h"
#include "pictures.h"
#include "port/ui/edit.h"

using namespace Qt::StringLiterals;

namespace {

// Each group of controls has its own function and its own band of the page, from y 8 down to 326.
// The functions can run in any order once the page window exists.
class TextPage : public GalleryPage {
 public:
  void build(CWnd* parent, const RECT& area, const Pictures& pictures) {
    // Creates the parent window that all the sections below put their controls on.
    createPage(parent, area);
    statics();
    labels();
    links();
    images(pictures);
    edits();
  }

 private:
  void statics() {
    title(u"静态文字（左对齐、居中、右对齐、禁用），在所在窗口的背景上"_s, 12, 8);
    const struct {
      const char16_t* text;
      DWORD style;
    } texts[] = {
        {u"帐号：", SS_LEFT}, {u"居中的文字", SS_CENTER}, {u"右对齐的文字", SS_RIGHT}, {u"禁用的文字", SS_LEFT}};
    // Texts are 120 pixels wide at steps of 130, so they start at x 12, 142, 272 and 402.
    for (int i = 0; i < 4; ++i)
      m_statics[std::size_t(i)].Create(QString::fromUtf16(texts[i].text), WS_CHILD | WS_VISIBLE | texts[i].style,
                                       RECT{12 + i * 130, 30, 12 + i * 130 + 120, 46}, this);
    m_statics[3].EnableWindow(FALSE);
  }

  void labels() {
    title(u"自带颜色的标签（默认、设了底色、粗体大字、下划线）"_s, 12, 56);
    const QString texts[] = {u"默认：所在窗口的背景"_s, u"蓝底白字"_s, u"粗体大字"_s, u"下划线"_s};
    for (int i = 0; i < 4; ++i) {
      CStaticText& label = m_labels[std::size_t(i)];
      label.Create(texts[i], WS_CHILD | WS_VISIBLE, RECT{12 + i * 150, 78, 12 + i * 150 + 140, 98}, this, 500 + i);
      // DT_VCENTER takes effect only together with DT_SINGLELINE. Only the label with its own
      // background is centred.
      label.SetDrawTextFormat(DT_VCENTER | DT_SINGLELINE | (i == 1 ? DT_CENTER : 0));
    }
    // Label 0 is left alone to show the defaults. The last two flags are bold and underline: label
    // 2 sets the first, label 3 the second.
    m_labels[1].SetStyle(RGB(255, 255, 255), 0, FALSE, FALSE);
    m_labels[1].SetDefaultBrush(RGB(58, 126, 214));
    m_labels[2].SetStyle(RGB(20, 60, 120), 0, TRUE, FALSE);
    m_labels[2].SetBigFont();
    m_labels[3].SetStyle(RGB(120, 40, 40), 0, FALSE, TRUE);
  }

  void links() {
    title(u"链接（常态、鼠标悬停时加下划线、禁用），在浅色与蓝色底上"_s, 12, 108);
    const QString texts[] = {u"访问帮助页面"_s, u"悬停的链接"_s, u"禁用的链接"_s, u"蓝底上的链接"_s};
    // A blue band under the last link: the link lies on it.
    m_linkBand.Create({}, WS_CHILD | WS_VISIBLE, RECT{398, 126, 540, 152}, this, 610);
    m_linkBand.SetDefaultBrush(RGB(58, 126, 214));
    // The last link is moved 8 pixels in at its left edge only, so it spans x 410 to 522 and y 130
    // to 148, inside the band's 398 to 540 and 126 to 152.
    for (int i = 0; i < 4; ++i) {
      m_linkWindows[std::size_t(i)].Create(texts[i], WS_CHILD | WS_VISIBLE,
                                           RECT{12 + i * 130 + (i == 3 ? 8 : 0), 130, 12 + i * 130 + 120, 148}, this,
                                           600 + i);
      // A link is not a window of its own; it attaches to the handle of a text control, which
      // therefore has to be created first.
      m_links[std::size_t(i)].Attach(m_linkWindows[std::size_t(i)].m_hWnd, -1);
      m_links[std::size_t(i)].SetLink(texts[i], u"https://example.com/help"_s, 1);
    }
    // Light colours, so that this link can be read on the blue band.
    m_links[3].SetCorlor(RGB(255, 255, 255), RGB(255, 230, 150), 0);
    // The text window is disabled, not the link object attached to it.
    m_linkWindows[2].EnableWindow(FALSE);
    // The mouse resting on the second link.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Delivered at once, without a real pointer, so the link has its hover look from the start,
    // also in screenshots. It has to follow Attach, and the event may live on the stack because
    // sendEvent does not take it over.
    QCoreApplication::sendEvent(m_linkWindows[1].Widget(), &move);
  }

  void images(const Pictures& pictures) {
    title(u"图片控件（原色、灰度）"_s, 12, 158);
    // One file serves both images. Its 60 by 24 pixels equal the size of the controls, so
    // stretching leaves it unscaled.
    const QString picture = pictures.gradient(u"image.bmp"_s, 60, 24, QColor(120, 190, 250), QColor(40, 120, 210));
    for (int i = 0; i < 2; ++i) {
      CImageStatic& image = m_images[std::size_t(i)];
      image.Create(WS_CHILD | WS_VISIBLE, RECT{12 + i * 80, 180, 12 + i * 80 + 60, 204}, this, 700 + i);
      image.put_drawMode(TextureDrawStretch);
      image.put_file(picture);
    }
    // The same picture in grey, beside the coloured one.
    m_images[1].put_gray(TRUE);
  }

  void edits() {
    title(u"编辑框（提示文字、只收数字、只读、禁用、密码、随内容变宽）"_s, 12, 214);
    // Common to all the edits; read-only and password add their own flag to it.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    m_prompt.Create(style, RECT{14, 238, 194, 258}, this, 800);
    // No text is set on this edit, so that the prompt can be seen.
    m_prompt.SetInputPromote(u"请输入号码"_s);
    m_digits.Create(style, RECT{214, 238, 394, 258}, this, 801);
    m_digits.SetWindowText(u"10001"_s);
    // Lists the characters the edit accepts; the text set above consists of digits alone.
    m_digits.SetChecked("0123456789");
    m_readOnly.Create(style | ES_READONLY, RECT{414, 238, 594, 258}, this, 802);
    m_readOnly.SetWindowText(u"只读的内容"_s);
    m_disabled.Create(style, RECT{14, 272, 194, 292}, this, 803);
    m_disabled.SetWindowText(u"禁用的内容"_s);
    // Disabled only after its text is in, to show how disabled text looks.
    m_disabled.EnableWindow(FALSE);
    m_password.Create(style | ES_PASSWORD, RECT{214, 272, 394, 292}, this, 804);
    m_password.SetWindowText(u"secret"_s);
    m_growing.Create(style, RECT{414, 272, 504, 292}, this, 805);
    // The point repeats the top-left corner given to Create, so the two must be changed together.
    // The edit starts 90 pixels wide, half the width of the others, to leave room for growing.
    m_growing.InitEdit(u"会随文字变宽的编辑框"_s, POINT{414, 272});
    // An ordinary CEdit, for comparison with the library's own edits.
    m_plain.Create(style, RECT{14, 306, 194, 326}, this, 806);
    m_plain.SetWindowText(u"系统编辑框"_s);
  }

  std::array<CStatic, 4> m_statics;
  std::array<CStaticText, 4> m_labels;
  CStaticText m_linkBand;
  std::array<CStaticText, 4> m_linkWindows;
  // Declared after the windows they attach to, so the links are destroyed first, while those
  // windows still exist.
  std::array<CHyperLink, 4> m_links;
  std::array<CImageStatic, 2> m_images;
  CFlatEdit m_prompt;
  CFlatEdit m_digits;
  CFlatEdit m_readOnly;
  CFlatEdit m_disabled;
  CPswEdit m_password;
  CAutoEdit m_growing;
  CEdit m_plain;
};

}  // namespace

// Returns the page filled but still hidden; the pictures are used only during build().
std::unique_ptr<GalleryPage> MakeTextPage(CWnd* parent, const RECT& area, const Pictures& pictures) {
  auto page = std::make_unique<TextPage>();
  page->build(parent, area, pictures);
  return page;
}

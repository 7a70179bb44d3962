// Push buttons, check boxes and radio buttons in each of their looks.
#include <array>

#include "lookkit/button_ex.h"
#include "lookkit/check_box.h"
#include "pages.h"
#include "pictures.h"

using namespace Qt::StringLiterals;

namespace {

// Shows the button looks side by side as a still picture: hover, pressed and disabled states are
// forced by messages and calls, not by a real mouse. The control objects are members and live as
// long as the page.
class ButtonsPage : public GalleryPage {
 public:
  void build(CWnd* parent, const RECT& area, const Pictures& pictures) {
    // The page window must exist first, because the helpers below create their controls as its
    // children.
    createPage(parent, area);
    skinnedButtons();
    systemButtons();
    textureBoxes(pictures);
    pictureBoxes();
  }

 private:
  // The skinned push button: normal, hover, pressed, disabled, and three-slice drawing.
  void skinnedButtons() {
    title(u"皮肤按钮（常态、悬停、按下、禁用、三段拉伸）"_s, 12, 8);
    const QString texts[] = {u"确定"_s, u"悬停"_s, u"按下"_s, u"禁用"_s};
    for (int i = 0; i < 4; ++i) {
      CButtonEx& button = m_skinned[std::size_t(i)];
      // Buttons are 70 wide at a step of 76, so i = 2 spans x from 164 to 234.
      button.Create(texts[i], WS_CHILD | WS_VISIBLE, RECT{12 + i * 76, 30, 12 + i * 76 + 70, 54}, this, 100 + i);
      button.SetDefaultBitmaps();
    }
    // The slots follow texts: 1 hovers, 2 is pressed, 3 is disabled and 0 is left in its normal
    // look.
    m_skinned[1].SendMessage(WM_MOUSEHOVER);
    // No button-up message follows, so the button stays pressed. The point (5, 5) lies inside it.
    m_skinned[2].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    m_skinned[3].EnableWindow(FALSE);
    m_wide.Create(u"三段拉伸的宽按钮"_s, WS_CHILD | WS_VISIBLE, RECT{320, 30, 500, 54}, this, 110);
    m_wide.SetInSideDefaultBitmaps();
  }

  // The layer's own push buttons, check boxes and radio buttons.
  void systemButtons() {
    title(u"系统按钮、复选框与单选按钮（常态、悬停、按下、禁用）"_s, 12, 68);
    const QString pushTexts[] = {u"按钮"_s, u"悬停"_s, u"按下"_s, u"禁用"_s};
    for (int i = 0; i < 4; ++i)
      m_push[std::size_t(i)].Create(pushTexts[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                    RECT{12 + i * 76, 90, 12 + i * 76 + 70, 114}, this, 200 + i);
    const struct {
      const char16_t* text;
      int check;
    } boxes[] = {{u"未选中", BST_UNCHECKED}, {u"已选中", BST_CHECKED}, {u"不确定", BST_INDETERMINATE},
                 {u"悬停", BST_CHECKED},     {u"按下", BST_UNCHECKED}, {u"禁用", BST_CHECKED}};
    for (int i = 0; i < 6; ++i) {
      CButton& box = m_checks[std::size_t(i)];
      box.Create(QString::fromUtf16(boxes[i].text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                 RECT{12 + i * 90, 126, 12 + i * 90 + 86, 146}, this, 210 + i);
      // The hover and disabled boxes are checked while the pressed one is not, as the table above
      // sets them.
      box.SetCheck(boxes[i].check);
    }
    const QString radioTexts[] = {u"未选中"_s, u"已选中"_s, u"悬停"_s, u"按下"_s, u"禁用"_s};
    for (int i = 0; i < 5; ++i) {
      CButton& radio = m_radios[std::size_t(i)];
      radio.Create(radioTexts[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON,
                   RECT{12 + i * 90, 154, 12 + i * 90 + 86, 174}, this, 220 + i);
      // Radios 1 and 4 are both checked, to show the enabled and the disabled look. In Win32 an
      // automatic radio button clears its group when clicked, not on SetCheck.
      radio.SetCheck(i == 1 || i == 4 ? BST_CHECKED : BST_UNCHECKED);
    }
    // Hover and press shown as the mouse would leave them.
    for (CButton* hot : {&m_push[1], &m_checks[3], &m_radios[2]}) hot->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    // BM_SETSTATE changes the pressed look without a click, so the check states set above stay as
    // they are.
    for (CButton* pushed : {&m_push[2], &m_checks[4], &m_radios[3]}) pushed->SendMessage(BM_SETSTATE, TRUE);
    for (CButton* disabled : {&m_push[3], &m_checks[5], &m_radios[4]}) disabled->EnableWindow(FALSE);
  }

  // Check boxes and radio buttons drawn from six state textures.
  void textureBoxes(const Pictures& pictures) {
    title(u"贴图复选框（六种状态）与贴图单选按钮"_s, 12, 188);
    const QString states[] = {u"未选中"_s, u"未选中悬停"_s, u"未选中按下"_s, u"选中"_s, u"选中悬停"_s, u"选中按下"_s};
    // Boxes 0 to 5 show one state each, and box 6 is the radio variant. With four to a row, i = 6
    // falls in column 2 of row 1, at x 272 and y 236.
    for (int i = 0; i < 7; ++i) {
      CCheckButton& box = m_textured[std::size_t(i)];
      const int column = i % 4;
      const int row = i / 4;
      box.Create(CRect(12 + column * 130, 210 + row * 26, 12 + column * 130 + 124, 230 + row * 26), this, 300 + i);
      if (i == 6) box.put_radio(1);
      box.put_uncheckedNormalTexture(pictures.path(u"box0.png"_s));
      box.put_uncheckedHighlightTexture(pictures.path(u"box1.png"_s));
      box.put_uncheckedPushedTexture(pictures.path(u"box2.png"_s));
      box.put_checkedNormalTexture(pictures.path(u"box3.png"_s));
      box.put_checkedHighlightTexture(pictures.path(u"box4.png"_s));
      box.put_checkedPushedTexture(pictures.path(u"box5.png"_s));
      box.put_text(i == 6 ? u"单选（选中）"_s : states[i]);
      // State numbers run in the order of the texts and pictures, from 0 (unchecked, normal) to 5
      // (checked, pushed). The radio takes 3, checked and normal.
      box.put_state(BYTE(i == 6 ? 3 : i));
    }
  }

  // The check box of two library pictures.
  void pictureBoxes() {
    title(u"图片复选框（未选中、选中）"_s, 12, 272);
    for (int i = 0; i < 2; ++i) {
      CCheckSK& box = m_pictureBoxes[std::size_t(i)];
      box.Create(i ? u"选中"_s : u"未选中"_s, WS_CHILD | WS_VISIBLE, RECT{12 + i * 130, 294, 12 + i * 130 + 120, 312},
                 this, 400 + i);
      // The index doubles as the check value: 0 is unchecked, 1 is checked.
      box.SetCheck(i);
    }
  }

  // The array sizes must match the loop counts above, since operator[] does not check the index.
  std::array<CButtonEx, 4> m_skinned;
  CButtonEx m_wide;
  std::array<CButton, 4> m_push;
  std::array<CButton, 6> m_checks;
  std::array<CButton, 5> m_radios;
  std::array<CCheckButton, 7> m_textured;
  std::array<CCheckSK, 2> m_pictureBoxes;
};

}  // namespace

// The caller owns the page and, through it, the control objects, so the returned pointer has to be
// kept for as long as the page is shown.
std::unique_ptr<GalleryPage> MakeButtonsPage(CWnd* parent, const RECT& area, const Pictures& pictures) {
  auto page = std::make_unique<ButtonsPage>();
  page->build(parent, area, pictures);
  return page;
}

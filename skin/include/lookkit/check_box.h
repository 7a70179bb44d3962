// Owner-drawn check boxes: CCheckSK draws one of two small pictures and may send a command on
// each click; CCheckButton is a check box or radio button drawn from six state textures,
// driven by a state machine over mouse events, with its text beside the box.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/texture.h"
#include "port/ui/button.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

// Two button controls that paint themselves and take their messages through overrides of DrawItem
// and WindowProc. CCheckSK keeps its check state in its own field, so GetCheck answers without
// asking the window. CCheckButton sends its six texture setters through PutTexture, which gets a
// slot number and a path, and keeps the texture in use as a bare pointer beside the array that
// owns them.
class ZV_TEST_API CCheckSK : public CButton {
 public:
  CCheckSK();
  ~CCheckSK() override;

  void SetCheck(int state, BOOL redraw = TRUE);
  int GetCheck() const { return m_check; }
  void SetButtonID(int id) { m_buttonId = id; }
  BOOL SetLedSize(int size);
  BOOL SetLedColor(COLORREF on, COLORREF off);
  // Stores both icons (the control takes them) with a size of twice their hot spots.
  int SetIcon(HICON in, HICON out);
  void SetToolTip(const QString& text);
  void FreeResources();
  void CancelHover();

  void DrawItem(DRAWITEMSTRUCT* item) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void PreSubclassWindow() override;

 private:
  DWORD m_style = 0;
  BOOL m_hover = FALSE;
  BOOL m_check = FALSE;
  BOOL m_disabledSeen = FALSE;
  BOOL m_focusSeen = FALSE;
  BOOL m_selectedSeen = FALSE;
  int m_ledSize = 15;
  // COLORREF holds blue, green and red from the high byte down, so this is full green (255) and
  // the off colour below is green at 127.
  COLORREF m_ledOn = 0x00FF00;
  COLORREF m_ledOff = 0x007F00;
  CBitmap m_checked;
  CBitmap m_unchecked;
  CToolTipCtrl m_tip;
  HICON m_iconIn = nullptr;
  // Follows from the icon's hot spot: one at (8, 8) gives 16 x 16.
  SIZE m_iconInSize{};
  HICON m_iconOut = nullptr;
  SIZE m_iconOutSize{};
  int m_buttonId = 0;
};

class ZV_TEST_API CCheckButton : public CButton {
 public:
  CCheckButton();
  ~CCheckButton() override;

  BOOL Create(const CRect& rect, CWnd* parent, UINT id);

  // The slot is 3 for checked plus 0 normal, 1 highlight or 2 pushed, so checked and pushed gives
  // 3 + 2 = 5. The array of textures has to keep this order.
  HRESULT put_uncheckedNormalTexture(const QString& path) { return PutTexture(0, path); }
  HRESULT put_uncheckedHighlightTexture(const QString& path) { return PutTexture(1, path); }
  HRESULT put_uncheckedPushedTexture(const QString& path) { return PutTexture(2, path); }
  HRESULT put_checkedNormalTexture(const QString& path) { return PutTexture(3, path); }
  HRESULT put_checkedHighlightTexture(const QString& path) { return PutTexture(4, path); }
  HRESULT put_checkedPushedTexture(const QString& path) { return PutTexture(5, path); }
  HRESULT put_font(CFont* font);
  HRESULT put_clrText(COLORREF colour);
  HRESULT get_clrText(COLORREF* colour) const;
  HRESULT put_text(const QString& text);
  HRESULT get_check(int* check) const;
  HRESULT put_check(BOOL check);
  HRESULT get_state(BYTE* state) const;
  HRESULT put_state(BYTE state);
  HRESULT get_radio(int* radio) const;
  HRESULT put_radio(int radio);
  void SetToolTip(const QString& text);

  HRESULT CalcSizeInside(SIZE hint, SIZE* whole, SIZE* text, SIZE* box);
  // Refers to the live member, so copy the rectangle if the old value is needed after a new
  // layout.
  const CRect& GetBoxRect() const { return m_boxRect; }
  const CRect& GetTextRect() const { return m_textRect; }
  CTexture* GetCurrentTexture() const { return m_current; }

  void DrawItem(DRAWITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  HRESULT InitFiniteStateMachine();
  void RelayoutInside();

 private:
  HRESULT PutTexture(int state, const QString& path);
  void Fire(BYTE event);
  CGFTextDraw& TextDraw();

  std::unique_ptr<CTexture> m_textures[6];  // states 0 to 5
  // Owns nothing. If it names an entry of m_textures, replacing that entry frees the object, so
  // this pointer must be moved first.
  CTexture* m_current = nullptr;
  std::unique_ptr<CGFTextDraw> m_text;
  bool m_radio = false;
  int m_gap = 3;
  CRect m_innerMargin;
  // Starts empty, as m_text does, so code that can run before it is set has to allow for null.
  std::unique_ptr<CFiniteStateMachine> m_fsm;
  CRect m_boxRect;
  CRect m_textRect;
  QString m_tipText;
  CToolTipCtrl m_tip;
};

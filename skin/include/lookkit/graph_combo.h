// The skinned drop-down combo box: the combo box paints itself, then a stretched background
// bitmap, a 20 × 20 drop-down button picture following the control's state and the
// selection text are painted over its face. The button pictures are shared by all combo
// boxes, kept as the pictures of one graphic button; the graphic button is a complete
// owner-drawn bitmap button of its own.
#pragma once

#include <QString>

#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

// The key colour of the graphic buttons' pictures.
inline constexpr COLORREF kGraphKeyColour = RGB(255, 0, 228);
// Sent to the parent by OnCloseup.
inline constexpr UINT WM_GRAPHCOMBO_CLOSEUP = 1329;

class ZV_TEST_API CGraphButtonEx : public CButton {
 public:
  enum Image { Normal = 0, Down = 1, Hover = 2, Disabled = 3 };

  // The four pictures of a graphic button.
  struct Images {
    // Loads the picture (key colour left out) into the slot; a file that does not load
    // leaves the slot empty. FALSE then.
    BOOL Load(Image which, const QString& path);
    void Delete();
    const CBitmap& operator[](Image which) const { return bitmaps[which]; }
    CBitmap bitmaps[4];
  };

  BOOL LoadImage(Image which, const QString& path) { return m_images.Load(which, path); }
  void DeleteImages() { m_images.Delete(); }
  const CBitmap& GetImage(Image which) const { return m_images[which]; }
  void SetTextColor(COLORREF colour) { m_textColour = colour; }
  bool IsHovering() const { return m_hovering; }

  void DrawItem(DRAWITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Images m_images;
  COLORREF m_textColour = 0;
  bool m_hovering = false;
  Image m_current = Normal;
};

class ZV_API CGraphComboBox : public CComboBox {
 public:
  // Loads the skin's button pictures ("public\combobox\combo-n/-d/-h.bmp") into the shared
  // button, replacing what SetButtonBMP put there.
  CGraphComboBox();
  ~CGraphComboBox() override;

  // The selection field is 14 pixels high.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The pictures of the shared drop-down button (normal, dropped, hover, disabled); the
  // button is never a window, only its pictures are shared.
  ZV_LOCAL static CGraphButtonEx::Images& m_butDrapdown();
  // Replaces the shared button's four pictures; a file that does not load leaves its slot empty.
  ZV_LOCAL static void SetButtonBMP(const QString& normal, const QString& dropped, const QString& hover,
                                    const QString& disabled);
  // Three background pictures; each that loads replaces its slot. The first is painted.
  void SetBkBmp(const QString& first, const QString& second, const QString& third);
  // Repaints and sends WM_GRAPHCOMBO_CLOSEUP to the parent; for derived classes that map the
  // close-up notification.
  ZV_LOCAL void OnCloseup();
  bool IsHovering() const { return m_hovering; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void PaintOver(CDC* dc) override;

 private:
  CFont m_font;
  CBitmap m_background[3];
  bool m_hovering = false;
};

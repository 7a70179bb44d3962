// Owner-drawn pop-up menus in a flat style: item objects (text, icon, command, look) carried
// as item data, measured and painted by the menu; a white background, a blue selection bar,
// an icon strip, check marks, embossed disabled icons, right-aligned accelerator texts and an
// optional gradient side bar. The menu window hook gives shown pop-up menus a one-pixel
// frame in a fixed colour.
#pragma once

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/menu.h"
#include "port/visibility.h"

// Every item object of this library carries this marker; other item data is left alone.
inline constexpr DWORD kMenuXPMarker = 0x0505A0A0;

class ZV_API CMenuXPItem {
 public:
  ZV_LOCAL virtual ~CMenuXPItem();
  bool IsMyData() const { return m_dwMagicNum == kMenuXPMarker; }

  DWORD m_dwMagicNum = kMenuXPMarker;
  DWORD m_dwID = 0;
  bool m_bSeparator = false;
  bool m_bSideBar = false;
  bool m_bButtonOnly = false;
  QString m_strText;
  HICON m_hIcon = nullptr;  // owned
  int m_nSize = 16;

 protected:
  ZV_LOCAL CMenuXPItem();
  ZV_LOCAL CMenuXPItem(const CMenuXPItem& other);
  CMenuXPItem& operator=(const CMenuXPItem&) = delete;
};

class ZV_API CMenuXPText : public CMenuXPItem {
 public:
  CMenuXPText(DWORD id, const QString& text, HICON icon = nullptr);
};

class CMenuXPSeparator : public CMenuXPItem {
 public:
  CMenuXPSeparator();
};

class CMenuXPSideBar : public CMenuXPItem {
 public:
  explicit CMenuXPSideBar(int width = 32, const QString& title = {}, HICON icon = nullptr, DWORD id = 0);
};

class CMenuXPButton : public CMenuXPItem {
 public:
  CMenuXPButton(DWORD id, HICON icon);
};

enum MENUSTYLE : INT {
  MenuStyleButton = 0,
  MenuStyleIconArea = 2,
};

class ZV_API CMenuXP : public CMenu {
 public:
  CMenuXP();
  // Deletes the item objects and the sub-menu objects given to the menu.
  ~CMenuXP() override;

  void SetBackColor(COLORREF c) { m_clrBackGround = c; }
  void SetSelectedBarColor(COLORREF c) { m_clrSelectedBar = c; }
  void SetTextColor(COLORREF c) { m_clrText = c; }
  void SetSelectedTextColor(COLORREF c) { m_clrSelectedText = c; }
  void SetDisabledTextColor(COLORREF c) { m_clrDisabledText = c; }
  void SetSideBarStartColor(COLORREF c) { m_clrSideBarStart = c; }
  void SetSideBarEndColor(COLORREF c) { m_clrSideBarEnd = c; }
  void SetIconAreaColor(COLORREF c) { m_clrIconArea = c; }
  void SetMenuStyle(MENUSTYLE style) { m_Style = style; }
  void SetMenuItemSize(int width, int height) {
    m_nItemWidth = width;
    m_nItemHeight = height;
  }
  ZV_LOCAL BOOL SetMenuFont(LOGFONTW font);

  // The menu takes the item (and the sub-menu); the accelerator's text follows a tab.
  BOOL AppendODMenu(UINT flags, CMenuXPItem* item, ACCEL* accelerator = nullptr);
  BOOL AppendODPopup(UINT flags, CMenuXP* popup, CMenuXPItem* item);
  BOOL AppendSeparator();
  ZV_LOCAL BOOL AddSideBar(CMenuXPSideBar* sideBar);
  void Break() { m_bBreak = TRUE; }
  void BreakBar() { m_bBreakBar = TRUE; }
  ZV_LOCAL CMenuXP* FindSubMenuFromID(DWORD id);

  // Mnemonic handling for WM_MENUCHAR: position + 0x20000 executes, + 0x30000 selects, 0
  // when no item matches.
  ZV_LOCAL static LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);

  ZV_LOCAL void MeasureItem(MEASUREITEMSTRUCT* item) override;
  ZV_LOCAL void DrawItem(DRAWITEMSTRUCT* item) override;

 protected:
  ZV_LOCAL virtual void DrawBackGround(CDC* dc, CRect rect, BOOL selected, BOOL disabled);
  ZV_LOCAL virtual void DrawButton(CDC* dc, CRect rect, BOOL selected, BOOL disabled, BOOL checked);
  ZV_LOCAL virtual void DrawIcon(CDC* dc, CRect rect, HICON icon, BOOL selected, BOOL disabled);
  ZV_LOCAL virtual void DrawSideBar(CDC* dc, CRect rect, HICON icon, const QString& title);
  ZV_LOCAL virtual void DrawTextW(CDC* dc, CRect rect, const QString& text, BOOL selected, BOOL disabled,
                                  BOOL isDefault);
  ZV_LOCAL virtual void DrawCheckMark(CDC* dc, CRect rect, BOOL selected);
  ZV_LOCAL virtual void DrawMenuText(CDC* dc, CRect rect, const QString& text, COLORREF colour);
  ZV_LOCAL virtual void DrawIconArea(CDC* dc, CRect rect, BOOL selected, BOOL disabled, BOOL checked);
  ZV_LOCAL void DrawEmbossed(CDC* dc, HICON icon, CRect rect, BOOL colour);
  ZV_LOCAL void FillRect(CDC* dc, const CRect& rect, COLORREF colour);
  ZV_LOCAL void Clear();

  CFont m_fontMenu;
  COLORREF m_clrBackGround = 0xFFFFFF;
  COLORREF m_clrSelectedBar = 0xC49531;
  COLORREF m_clrText;
  COLORREF m_clrSelectedText;
  COLORREF m_clrDisabledText;
  COLORREF m_clrSideBarStart = 0xC00000;
  COLORREF m_clrSideBarEnd = 0;
  COLORREF m_clrIconArea = 0x0000FF;
  BOOL m_bBreak = FALSE;
  BOOL m_bBreakBar = FALSE;
  CBitmap m_bmpIconArea;
  int m_nItemHeight = -1;
  int m_nItemWidth = -1;
  MENUSTYLE m_Style = MenuStyleIconArea;
};

// Gradient bitmap of `steps` colours (at most 256) from colour1 to colour2: direction 0 by
// rows from the bottom, 2 by columns, 1 and 3 diagonal.
CBitmap CreateGradientBMP(COLORREF colour1, COLORREF colour2, int width, int height, int direction, int steps);

// Gives every pop-up menu shown on the thread the library's frame while installed.
class CMenuWndHook {
 public:
  static void InstallHook(HINSTANCE instance);
  static void UnInstallHook();
  ZV_API static bool IsInstalled();
  // The frame colour of hooked menus.
  static constexpr COLORREF kFrameColour = 0xCCB68A;
};

// The owner-drawn toolbar: a row (or column) of buttons with image lists or per-state icons,
// texts, drop-down arrows, check and group buttons, blinking, a chevron with a menu of the
// buttons that do not fit, and tooltips. Clicks reach the parent as WM_COMMAND, the other
// events as WM_NOTIFY (tagToolBarNotify).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "port/ui/winuser.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

// A toolbar window that keeps each button as a record on the heap and paints it from the flags in
// that record. Button flags (DTBB_) and toolbar styles (DTBS_) hold the setup, and a
// tagButtonPaintInfo carries one button's look from PrepareButtonState to the functions that draw
// background, face and border. The extend button lives in a list of its own, so a hit value is
// resolved to a list and to an index in it. Most steps are virtual, which lets a subclass replace
// one of them alone. Image lists and skins are held as plain pointers and must outlive their use
// here.
class CDib;
class CImageList;
class CToolTipCtrl;
class CBitmap;
// An opaque type is enough for a handle. C++ allows the same alias to be declared again, so the
// one below does not clash with an identical one in another header.
struct HICON__;
using HICON = HICON__*;

// Button flags.
inline constexpr DWORD DTBB_CHECK = 0x2;
inline constexpr DWORD DTBB_SEPARATOR = 0x4;
// Each flag is one bit and they combine with |: a drop-down button of automatic width is 0x8 |
// 0x20 = 0x28.
inline constexpr DWORD DTBB_DROPDOWN = 0x8;
inline constexpr DWORD DTBB_SPLIT = 0x10;
inline constexpr DWORD DTBB_AUTOWIDTH = 0x20;
inline constexpr DWORD DTBB_AUTOHEIGHT = 0x40;
inline constexpr DWORD DTBB_HIDDEN = 0x80;
// The checked, hot, pressed and disabled bits share dwFlags with the setup bits, so assigning the
// whole word also overwrites the button's current state. Change single bits to keep the rest.
inline constexpr DWORD DTBB_CHECKED = 0x100;
inline constexpr DWORD DTBB_HOT = 0x200;
inline constexpr DWORD DTBB_PRESSED = 0x400;
inline constexpr DWORD DTBB_DISABLED = 0x800;
inline constexpr DWORD DTBB_GROUP = 0x1000;
inline constexpr DWORD DTBB_ARROWPRESSED = 0x2000;
inline constexpr DWORD DTBB_OVERFLOWED = 0x4000;
inline constexpr DWORD DTBB_BLINK = 0x8000;
inline constexpr DWORD DTBB_BLINKBACK = 0x10000;
inline constexpr DWORD DTBB_EXCLUDED = 0x20000;
inline constexpr DWORD DTBB_ALWAYSTEXT = 0x40000;
inline constexpr DWORD DTBB_NOSKIN = 0x80000;

// Toolbar styles.
inline constexpr DWORD DTBS_VERTICAL = 0x1;
// Toolbar styles are numbered apart from button flags: 0x2 means overflow here but DTBB_CHECK on a
// button. Both are plain DWORDs, so the compiler does not notice a mix-up.
inline constexpr DWORD DTBS_OVERFLOW = 0x2;
inline constexpr DWORD DTBS_TEXTRIGHT = 0x10;
inline constexpr DWORD DTBS_NOTEXT = 0x20;
inline constexpr DWORD DTBS_STRETCHBITMAP = 0x40;
inline constexpr DWORD DTBS_SUBCLASS1 = 0x80;
inline constexpr DWORD DTBS_TRANSPARENT = 0x100;
inline constexpr DWORD DTBS_FILLBUTTONS = 0x400;
inline constexpr DWORD DTBS_FLAT = 0x800;
inline constexpr DWORD DTBS_SUBCLASS2 = 0x1000;
inline constexpr DWORD DTBS_NOEDGE = 0x2000;
inline constexpr DWORD DTBS_GRIPPER = 0x4000;
inline constexpr DWORD DTBS_SIDEEDGES = 0x8000;
inline constexpr DWORD DTBS_SKINBACKGROUND = 0x10000;
inline constexpr DWORD DTBS_SKINBUTTONS = 0x20000;
inline constexpr DWORD DTBS_ROUNDBORDER = 0x40000;
inline constexpr DWORD DTBS_SKINSTRETCH = 0x80000;
inline constexpr DWORD DTBS_AUTOHIDETEXT = 0x100000;
inline constexpr DWORD DTBS_NOPRESSSHIFT = 0x200000;
inline constexpr DWORD DTBS_NOHOTBORDER = 0x400000;

// Paint states (BRD_StatusType uses 1 to 4).
enum BRD_StatusType { BRD_NORMAL = 1, BRD_HOT = 2, BRD_PRESSED = 3, BRD_DISABLED = 4, BRD_CHECKED = 5 };

// Toolbar notification codes (WM_NOTIFY).
inline constexpr UINT DTBN_DROPDOWN = 1;
// These codes are small positive numbers, while the common controls count theirs down from zero
// (NM_CLICK is -2), so the two kinds do not collide in one WM_NOTIFY handler.
inline constexpr UINT DTBN_CHECKCHANGED = 2;
inline constexpr UINT DTBN_RBUTTONDOWN = 3;
inline constexpr UINT DTBN_LBUTTONUP = 4;
inline constexpr UINT DTBN_LBUTTONDOWN = 5;
inline constexpr UINT DTBN_MOUSELEAVE = 6;

// Messages: a transparent child asks its parent to paint the background into a DC
// (wParam: CDC*, offset to the child's coordinates); the notify window hears of the mouse
// leaving and hovering.
inline constexpr UINT WM_DOR_TRANSPARENT = 3422;
// This and the next number lie in the WM_APP range (32768 to 49151), while WM_DOR_TRANSPARENT lies
// in the WM_USER range (1024 to 32767), where window classes define messages of their own.
inline constexpr UINT WM_DOR_TOOLBAR_MOUSELEAVE = 43019;
inline constexpr UINT WM_DOR_TOOLBAR_MOUSEHOVER = 43020;

// Differs from the usual -1, so compare with this constant. Being negative, it also fails
// ValidIndex.
inline constexpr int kDorNoButton = -32767;
// Timer identifiers are shared by the whole window, so a subclass that starts its own timer needs
// another number.
inline constexpr UINT kDorBlinkTimer = 100;

// The toolbar owns these records through unique_ptr. A pointer to one stays good while the vector
// grows or shifts, but ends when the button is deleted.
struct tagDORButtonInfo {
  int nIndex = -1;
  DWORD dwFlags = 0;
  QString strText;
  QString strTip;
  // 0 is a usable image index, so -1 stands for no image; the string index below starts the same
  // way.
  int nImage = -1;
  int nStringIndex = -1;
  int nWidth = 0;
  int nHeight = 0;
  RECT rect{};
  int nBlinkPhase = -1;
  // Normal, hot, pressed (also checked), disabled.
  std::array<COLORREF, 4> crText{};
  int nCommand = 0;
  // Wide enough for a pointer. The toolbar sees only a number, so whatever it points at remains
  // the caller's to free.
  DWORD_PTR dwData = 0;
};

struct tagDORTBBUTTON {
  int idCommand = 0;
  int iBitmap = -1;
  int iString = -1;
  DWORD fsStyle = 0;
  // A DWORD has 32 bits, less than the DWORD_PTR of tagDORButtonInfo, so a 64-bit pointer does not
  // fit. SetButtonData takes the full width.
  DWORD dwData = 0;
};

struct tagToolBarNotify {
  // Must stay the first member: WM_NOTIFY hands over an NMHDR pointer, and the receiver casts it
  // to the whole structure. It has no initialiser of its own here, unlike the fields after it, so
  // fill it in before sending.
  NMHDR hdr;
  int nIndex = 0;
  int nCommand = 0;
};

// Everything needed to draw one button, gathered so that the drawing functions need not look at
// the button record. The defaults describe a plain button without image or skin.
struct tagButtonPaintInfo {
  bool bSkin = false;
  bool bStyle1000 = false;
  bool bFillBk = false;
  bool bStyle80 = false;
  bool bDrawBorder = false;
  bool bHideText = false;
  bool bTextRight = false;
  bool bDropArrow = false;
  bool bRoundBorder = false;
  bool bNoPressShift = false;
  COLORREF crTopLeft = 0;
  COLORREF crBottomRight = 0;
  COLORREF crFill = 0xFFFFFF;
  COLORREF crText = 0;
  // 0 is none of the BRD_ states, which start at 1, so a state has to be set before drawing picks
  // colours by it.
  int nState = 0;
  int nImage = -1;
  QString strText;
  RECT rect{};
  // This pointer and the two skins below are borrowed for the time of the drawing and are not
  // freed with the structure.
  CImageList* pImageList = nullptr;
  CDib* pSkin = nullptr;
  CDib* pSkinAlt = nullptr;
  bool bBlinkBk = false;
};

// A rectangle that fills itself with a window's client area.
class CClientRect : public CRect {
 public:
  // The class adds no member to CRect, so it holds four numbers and no window. It does not follow
  // a later resize; build a new one then.
  explicit CClientRect(HWND window);
  explicit CClientRect(const CWnd* window);
  CClientRect(const CClientRect& other) = default;
  CClientRect& operator=(const CClientRect& other);
};

class ZV_API CDORToolBarCtrl : public CWnd {
 public:
  CDORToolBarCtrl();
  // CBitmap, CImageList and CToolTipCtrl are only named in this header, and the unique_ptr members
  // need their full types to delete them. The destructor therefore has to be defined in a source
  // file that includes those types.
  ~CDORToolBarCtrl() override;
  using CWnd::Create;
  using CWnd::CreateEx;

  // Colours of the colour table (indices), for SetButtonColor masks see the source.
  enum Colour {
    // The values are indices into m_colours, so a new colour goes before kColourCount, which then
    // grows the array by itself (now 15 entries, 0 to 14).
    kBack,
    kNormalFill,
    kHotFill,
    kPressedFill,
    kNormalTopLeft,
    kHotTopLeft,
    // The pressed pair is swapped against the others. Normal has top left 4 and bottom right 7,
    // hot has 5 and 8, but pressed has bottom right 6 and top left 9, so adding 3 to a top-left
    // index does not work for it.
    kPressedBottomRight,
    kNormalBottomRight,
    kHotBottomRight,
    kPressedTopLeft,
    kSeparatorLight,
    kSeparatorDark,
    kRoundBorder,
    kEdgeLight,
    kEdgeDark,
    kColourCount
  };

  virtual int GetAllButtonsWidth();
  virtual BOOL SetButtonRect(int index, const RECT& rect, BOOL redraw);
  virtual void SetExtendImageList(CImageList* list);
  virtual int InsertButton(int position, const QString& text, int image, int command, DWORD flags, COLORREF textColour);
  virtual void SetButtonImageIndex(int index, int image);
  virtual void SetStyle(DWORD style, BOOL redraw);
  // Skins are kept as bare pointers in m_skins, so the image has to live until it is replaced or
  // the toolbar is gone.
  virtual void SetSkinDib(CDib* dib, DWORD mask);
  virtual void AnimateButton(int index, BOOL on, BOOL withBackground);
  virtual BOOL IsButtonHided(const tagDORButtonInfo* button);
  virtual BOOL IsButtonHided(int index);
  virtual void HideButton(int index, BOOL hide);
  virtual void SetStartMargin(int value, BOOL vertical);
  virtual int CommandToIndex(int command);
  virtual int CommandToVisiableIndex(int command);
  virtual int GetButtonCount();
  virtual void DeleteAllButton();
  virtual void DeleteAllString();
  virtual BOOL DeleteButton(int index);
  virtual BOOL GetButtonText(int index, QString& text);
  virtual BOOL SetButtonText(int index, const QString& text);
  virtual DWORD_PTR GetButtonData(int index);
  virtual BOOL SetButtonData(int index, DWORD_PTR data);
  virtual void SetButtonChecked(int index, BOOL check);
  virtual BOOL IsButtonChecked(int index);
  virtual void SetButtonTip(int index, const QString& text);
  virtual int GetSelectedButton();
  virtual BOOL GetButtonRect(int index, RECT* rect);
  // Hands out the toolbar's own record, not a copy: changes apply to the button directly, and the
  // pointer must not be kept past its deletion.
  virtual tagDORButtonInfo* GetButton(int index);
  virtual void SetButtonInterval(int value, BOOL horizontal);
  virtual BOOL SetButtonStyle(int index, DWORD flags);
  virtual DWORD GetButtonStyle(int index);
  virtual void SetButtonColor(COLORREF colour, DWORD mask);
  virtual void SetButtonTextColor(COLORREF colour, int index, DWORD mask);
  // `id` names one of the library's own pictures (101, 102, 104 to 106).
  virtual void SetExtendButtonBitmap(UINT id, COLORREF mask);
  // The value comes first and the index second, the reverse of SetButtonText and
  // SetButtonImageIndex. Both are int, so swapped arguments still compile.
  virtual void SetButtonHeight(int height, int index);
  virtual void SetButtonWidth(int width, int index);
  virtual void SetImageList(CImageList* list, DWORD mask);
  virtual BOOL SetBackImage(const QString& path);
  virtual void SetBackColor(COLORREF colour);
  virtual DWORD GetStyle();
  // A function of this name would hide the CWnd overloads; the using lines at the top of the class
  // keep them callable beside this one.
  virtual BOOL CreateEx(CWnd* parent, DWORD toolbarStyle, DWORD windowStyle, const RECT& rect, UINT id);
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual int AddButton(const QString& text, int image, int command, DWORD flags, COLORREF textColour);
  virtual BOOL AddButtons(int count, const tagDORTBBUTTON* buttons);
  virtual int AddStrings(const QString& text);
  virtual void EnableDrawAlpha(int value);
  virtual void SetRoundBorderColor(COLORREF colour);
  virtual void EnableButton(int index, BOOL enable);
  virtual int HitButtonTest(POINT point);
  virtual BOOL IsButtonPressed(int index);
  virtual void SetParentWnd(HWND notifyWindow);
  virtual void DoButtonAnimate();
  virtual BOOL PrepareButtonState(tagDORButtonInfo* button, tagButtonPaintInfo* info);
  virtual void PaintDropDownArrow(CDC* dc, const RECT& area, const RECT& button, COLORREF colour, int state);
  virtual BOOL GetGripperRect(RECT* rect);
  virtual LRESULT NotifyEvent(int index, UINT code);
  virtual BOOL GetDropDownSubButtonRect(int index, RECT* rect);
  virtual void UpdateToolTip();
  virtual void DrawButtonBorder(CDC* dc, const tagButtonPaintInfo* info, COLORREF colour);
  virtual void ShowButtonMenu();
  virtual void DrawButton(int index);
  virtual void PaintGripper(CDC* dc);
  virtual void PaintBackground(CDC* dc, const RECT& rect);
  virtual BOOL PaintAll(CDC* dc, const RECT& rect);
  virtual void CalcButtonSize();
  // The result can point at either m_buttons or m_extendList, which have the same type. Use it
  // only with the index that GetButtonIndexFromeHitTestIndex gives for the same hit value.
  virtual std::vector<std::unique_ptr<tagDORButtonInfo>>* GetButtonArrayFromHitTestIndex(int hit);
  virtual int GetButtonIndexFromeHitTestIndex(int hit);
  virtual void DrawButtonFore(CDC* dc, tagButtonPaintInfo* info);
  virtual void DrawButtonBk(CDC* dc, tagButtonPaintInfo* info);
  virtual void DrawItem(CDC* dc, tagDORButtonInfo* button);
  virtual void PaintButtons(CDC* dc);
  virtual void CalcButtonRect();
  virtual void ClickButton(int index);
  // An empty hook: a subclass overrides it to draw something extra.
  virtual void PaintItemNumber(CDC*) {}
  virtual void SetClientEdgeColor(COLORREF light, COLORREF dark);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnPaint() {}
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual int OnCreate();
  virtual void OnDestroy();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual LRESULT OnTransparent(WPARAM wParam, LPARAM lParam);
  virtual void SetUseReStretchModeFlag() { m_bReStretch = true; }
  virtual void ClearUseReStretchModeFlag() { m_bReStretch = false; }
  virtual BOOL GetUseReStretchModeFlag() { return m_bReStretch; }
  virtual void SetReStretchPos(int first, int last);
  virtual void SetDrawAlphaFlag() { m_bAlphaIcons = true; }
  virtual void ClearDrawAlphaFlag() { m_bAlphaIcons = false; }
  virtual BOOL GetDrawAlphaFlag() { return m_bAlphaIcons; }
  // Stores the number and nothing more. Layout and picture stay as they are until something else
  // recalculates and repaints them.
  virtual void SetBtnSize(int size) { m_nIconSize = size; }
  virtual int GetBtnSize() { return m_nIconSize; }
  // The count must not exceed the length of the array, since a bare pointer carries no length of
  // its own.
  virtual void SetBtnResID(int count, const WORD* ids, int state);
  virtual const std::vector<WORD>* GetBtnResID(int state);
  virtual void SetBtnIconList(int count, const HICON* icons, int state);
  virtual const std::vector<HICON>* GetBtnIconList(int state);
  virtual void SetBtnIcon(int index, HICON icon, int state);
  virtual HICON GetBtnIcon(int index, int state);
  virtual void DetroyBtnIconList();

  ZV_LOCAL CImageList* SelectImageList(const tagDORButtonInfo* button, BOOL force);
  ZV_LOCAL void PaintTileButtonEx(CDC* dc, const CDib* image, const RECT& rect, int mode, int edge, int cut);
  ZV_LOCAL void PaintTileButtonEx2(CDC* dc, const CDib* image, const RECT& rect, int mode, int first, int last,
                                   int edge, int cut);
  void SetDropIconPath(const QString& path, SIZE size);
  // The chevron images from the library's own pictures: kind 0 two of 9 x 9, else three of
  // 13 x 13. The list belongs to the library and stays valid while the program runs.
  static CImageList* GetToolBarExtendImageList(int kind);
  // The library's own picture of that number (chevron images); null image when unknown.
  ZV_LOCAL static QImage LibraryBitmap(UINT id);

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // For subclasses and tests.
  int HotIndex() const { return m_nHotIndex; }
  int PressedIndex() const { return m_nPressedIndex; }
  // Relies on m_extendList holding its one record; on an empty list this would be undefined, so
  // never clear that list while the toolbar is in use.
  tagDORButtonInfo& ExtendButton() { return *m_extendList.front(); }
  // Null as long as no tooltip control has been created, so test it before use.
  CToolTipCtrl* ToolTip() const { return m_toolTip.get(); }
  // The index is not checked: pass a real colour, not kColourCount, which is one past the end.
  COLORREF GetColour(Colour which) const { return m_colours[which]; }
  // The DTBS_ bits kept by this class, not the WS_ style of the window.
  DWORD ToolbarStyle() const { return m_dwStyle; }

 protected:
  // The painting the toolbar hands over; it paints the toolbar it is given.
  class Painter;

  // The size is cast to int so that the comparison stays signed. With three buttons 0 to 2 pass,
  // while 3, -1 and kDorNoButton fail.
  bool ValidIndex(int index) const { return index >= 0 && index < int(m_buttons.size()); }
  bool IsVertical() const { return (m_dwStyle & DTBS_VERTICAL) != 0; }
  // Repaints one button (or the whole toolbar for null).
  ZV_LOCAL void RepaintButton(const tagDORButtonInfo* button);
  // Inserting or deleting a button moves all later ones: without button 2, the one at position 5
  // stands at 4. Stored indices have to be brought into line after such a change.
  ZV_LOCAL void Renumber();
  ZV_LOCAL tagDORButtonInfo* ButtonAtHit(int hit);

  std::vector<std::unique_ptr<tagDORButtonInfo>> m_buttons;
  std::vector<std::unique_ptr<tagDORButtonInfo>> m_extendList;  // the extend button, alone
  QStringList m_strings;

  DWORD m_dwStyle = 0;
  int m_nIntervalX = 0;
  int m_nIntervalY = 0;
  int m_nMarginX = 2;
  int m_nMarginY = 2;
  int m_nDropWidth = 12;
  std::array<CImageList*, 4> m_imageLists{};  // normal, hot, pressed, disabled
  enum class BackMode { None, Bitmap, Colour } m_backMode = BackMode::None;
  std::unique_ptr<CBitmap> m_backBitmap;
  std::array<COLORREF, kColourCount> m_colours{};
  // Toolbar background, normal, hot, pressed, checked, alternate.
  std::array<CDib*, 6> m_skins{};
  bool m_bMouseInside = false;
  bool m_bTracking = false;
  int m_nHotIndex = kDorNoButton;
  int m_nPressedIndex = kDorNoButton;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  // Does not own its list; m_ownedExtendList does that for a list of the toolbar's own. If both
  // name the same list, change this pointer before the owner releases it.
  CImageList* m_extendImageList = nullptr;
  std::unique_ptr<CImageList> m_ownedExtendList;
  bool m_bOwnsExtendList = true;
  QString m_strDropIconPath;
  SIZE m_dropIconSize{};
  HWND m_notifyWindow = nullptr;
  bool m_bReStretch = false;
  int m_nReStretchFirst = -1;
  int m_nReStretchLast = -1;
  bool m_bAlphaIcons = false;
  int m_nIconSize = 0;
  int m_nDrawAlpha = 0;
  // Holds handles only: clearing a vector forgets the icons but does not destroy them.
  std::array<std::vector<HICON>, 4> m_iconLists;
  std::array<std::vector<WORD>, 4> m_resIdLists;
};

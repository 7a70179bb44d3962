// Numbers and records of the common controls (report lists, headers, trees, edits) as they
// travel in messages. Every value keeps its Windows number.
#pragma once

#include "port/ui/winuser.h"

// Used below only through a pointer, so a declaration is enough.
class CBitmap;
class CImageList;

// --- More window messages the controls use ---------------------------------------------
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
// In both scroll messages the low word of wParam is one of the SB_ codes below, and the high word
// the position for the two thumb codes.
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;

inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_F10 = 0x79;

// Scroll codes (WM_VSCROLL, WM_HSCROLL).
inline constexpr UINT SB_LINEUP = 0;
// A horizontal bar uses the same numbers: up stands for left and down for right.
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
// Sent once when the thumb is let go, while SB_THUMBTRACK repeats during the drag.
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
// These two choose a bar and are not scroll codes, though SB_HORZ has the same value as SB_LINEUP.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;

// --- Common notifications --------------------------------------------------------------
inline constexpr UINT NM_CLICK = UINT(-2);
// Notification codes are negative numbers held in an unsigned type: UINT(-3) is 0xFFFFFFFD.
// Compare them as UINT, since a wider signed value of -3 would not match.
inline constexpr UINT NM_DBLCLK = UINT(-3);
inline constexpr UINT NM_RCLICK = UINT(-5);
// Unlike a click, this one is answered: the handler's result is made of the CDRF_ bits below and
// steers the rest of the drawing.
inline constexpr UINT NM_CUSTOMDRAW = UINT(-12);

// The low bits tell when in the drawing the call comes, the higher ones for which part.
// CDDS_ITEMPREPAINT is 0x00010001, so testing the CDDS_ITEM bit alone would also match the call
// after painting.
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
// Added to an item stage: before a cell is painted the stage is CDDS_ITEMPREPAINT | CDDS_SUBITEM,
// 0x00030001.
inline constexpr DWORD CDDS_SUBITEM = 0x00020000;
inline constexpr LRESULT CDRF_DODEFAULT = 0x0;
inline constexpr LRESULT CDRF_NEWFONT = 0x2;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
// The same value as CDRF_NOTIFYSUBITEMDRAW below: the stage being answered decides the meaning,
// rows for the whole control and cells for a row.
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
// Item states of a custom-drawn part.
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_DISABLED = 0x0004;
inline constexpr UINT CDIS_FOCUS = 0x0010;
inline constexpr UINT CDIS_DEFAULT = 0x0020;
inline constexpr UINT CDIS_HOT = 0x0040;

// The header comes first, as in the other notification records here, so the NMHDR pointer that
// arrives can be cast to the full record once the code is known.
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  CDC* hdc = nullptr;
  RECT rc{};
  // For a list's item stages this is the row index, and lItemlParam the row's own data.
  std::uintptr_t dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};

// --- Header control ----------------------------------------------------------------------
inline constexpr UINT HDM_GETITEMCOUNT = 0x1200;
inline constexpr UINT HDM_DELETEITEM = 0x1202;
inline constexpr UINT HDM_LAYOUT = 0x1205;
inline constexpr UINT HDM_HITTEST = 0x1206;
inline constexpr UINT HDM_GETITEMRECT = 0x1207;
inline constexpr UINT HDM_SETIMAGELIST = 0x1208;
inline constexpr UINT HDM_GETIMAGELIST = 0x1209;
inline constexpr UINT HDM_INSERTITEMW = 0x120A;
inline constexpr UINT HDM_GETITEMW = 0x120B;
inline constexpr UINT HDM_SETITEMW = 0x120C;
// Order is the place from left to right, index the item's fixed number; they part once columns are
// moved. If the items show as 2, 0, 1, order 0 gives index 2.
inline constexpr UINT HDM_ORDERTOINDEX = 0x120F;
inline constexpr UINT HDM_GETORDERARRAY = 0x1211;
inline constexpr UINT HDM_SETORDERARRAY = 0x1212;

// Bits for HDITEMW::mask: only fields named there count, so a field filled in without its bit is
// ignored.
inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_BITMAP = 0x0010;
inline constexpr UINT HDI_IMAGE = 0x0020;
inline constexpr UINT HDI_ORDER = 0x0080;

inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
// The two low bits are one value and not separate flags. Clear them before setting another: (fmt &
// ~HDF_JUSTIFYMASK) | HDF_RIGHT; adding HDF_RIGHT to HDF_CENTER would give 3, which is neither.
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_SORTDOWN = 0x0200;
inline constexpr int HDF_SORTUP = 0x0400;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
inline constexpr int HDF_BITMAP = 0x2000;
inline constexpr int HDF_STRING = 0x4000;
inline constexpr int HDF_OWNERDRAW = 0x8000;

// The codes ending in A have a wide twin 20 lower: -300 and -320, -307 and -327. Code that handles
// one form only will miss the other.
inline constexpr UINT HDN_ITEMCHANGINGA = UINT(-300);
inline constexpr UINT HDN_ITEMCHANGEDA = UINT(-301);
inline constexpr UINT HDN_ITEMCLICKA = UINT(-302);
inline constexpr UINT HDN_DIVIDERDBLCLICKA = UINT(-305);
inline constexpr UINT HDN_ENDTRACKA = UINT(-307);
inline constexpr UINT HDN_ENDDRAG = UINT(-311);
inline constexpr UINT HDN_ITEMCHANGINGW = UINT(-320);
inline constexpr UINT HDN_ITEMCHANGEDW = UINT(-321);
inline constexpr UINT HDN_ITEMCLICKW = UINT(-322);
inline constexpr UINT HDN_DIVIDERDBLCLICKW = UINT(-325);
inline constexpr UINT HDN_BEGINTRACKW = UINT(-326);
inline constexpr UINT HDN_ENDTRACKW = UINT(-327);

inline constexpr UINT HHT_NOWHERE = 0x0001;
inline constexpr UINT HHT_ONHEADER = 0x0002;
inline constexpr UINT HHT_ONDIVIDER = 0x0004;

// pszText: with HDM_GETITEMW the caller's buffer of cchTextMax characters. hbm: a picture
// (HDI_BITMAP, shown with HDF_BITMAP) that the caller keeps alive.
struct HDITEMW {
  UINT mask = 0;
  int cxy = 0;
  LPWSTR pszText = nullptr;
  CBitmap* hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct HDHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  // -1 stands for no item, because 0 is the first one.
  int iItem = -1;
};

// The caller supplies both rectangles. By the Windows rule prc holds the room available and is cut
// by the header's height, while pwpos receives the header's place.
struct HDLAYOUT {
  RECT* prc = nullptr;
  RECT* pwpos = nullptr;  // the header's place: left, top, right, bottom
};

struct NMHEADERW {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  // Null unless the sender has item details to give, so check it before use.
  HDITEMW* pitem = nullptr;
};

// --- Report list -----------------------------------------------------------------------
inline constexpr UINT LVM_GETBKCOLOR = 0x1000;
inline constexpr UINT LVM_SETBKCOLOR = 0x1001;
inline constexpr UINT LVM_GETIMAGELIST = 0x1002;
inline constexpr UINT LVM_SETIMAGELIST = 0x1003;
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
// Rows behind the deleted one move up by one index, so delete several from the highest index down.
inline constexpr UINT LVM_DELETEITEM = 0x1008;
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
// Searches after the given row, so -1 starts at the top; the LVNI_ bits say what to look for, and
// -1 comes back when nothing is left.
inline constexpr UINT LVM_GETNEXTITEM = 0x100C;
inline constexpr UINT LVM_GETITEMRECT = 0x100E;
inline constexpr UINT LVM_HITTEST = 0x1012;
inline constexpr UINT LVM_ENSUREVISIBLE = 0x1013;
inline constexpr UINT LVM_REDRAWITEMS = 0x1015;
inline constexpr UINT LVM_GETEDITCONTROL = 0x1018;
inline constexpr UINT LVM_DELETECOLUMN = 0x101C;
inline constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
inline constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
inline constexpr UINT LVM_GETHEADER = 0x101F;
inline constexpr UINT LVM_GETTOPINDEX = 0x1027;
inline constexpr UINT LVM_GETCOUNTPERPAGE = 0x1028;
// Uses only state and stateMask of the LVITEMW; the row is in wParam, where -1 means every row.
inline constexpr UINT LVM_SETITEMSTATE = 0x102B;
inline constexpr UINT LVM_GETITEMSTATE = 0x102C;
// Compares rows by their lParam through PFNLVCOMPARE, so each row needs data from which the order
// can be told.
inline constexpr UINT LVM_SORTITEMS = 0x1030;
inline constexpr UINT LVM_GETSELECTEDCOUNT = 0x1032;
// wParam names the style bits to change and lParam their new values; a wParam of 0 replaces them
// all.
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
inline constexpr UINT LVM_GETSUBITEMRECT = 0x1038;
inline constexpr UINT LVM_SUBITEMHITTEST = 0x1039;
inline constexpr UINT LVM_SETCOLUMNORDERARRAY = 0x103A;
inline constexpr UINT LVM_GETCOLUMNORDERARRAY = 0x103B;
inline constexpr UINT LVM_SETHOTITEM = 0x103C;
inline constexpr UINT LVM_GETHOTITEM = 0x103D;
inline constexpr UINT LVM_GETITEMW = 0x104B;
inline constexpr UINT LVM_SETITEMW = 0x104C;
inline constexpr UINT LVM_INSERTITEMW = 0x104D;
inline constexpr UINT LVM_FINDITEMW = 0x1053;
inline constexpr UINT LVM_GETCOLUMNW = 0x105F;
inline constexpr UINT LVM_SETCOLUMNW = 0x1060;
inline constexpr UINT LVM_INSERTCOLUMNW = 0x1061;
inline constexpr UINT LVM_GETITEMTEXTW = 0x1073;
inline constexpr UINT LVM_SETITEMTEXTW = 0x1074;
inline constexpr UINT LVM_EDITLABELW = 0x1076;
inline constexpr UINT LVM_SETBKIMAGEW = 0x108A;
inline constexpr UINT LVM_SETSELECTEDCOLUMN = 0x108C;
inline constexpr UINT LVM_GETSELECTEDCOLUMN = 0x10AE;
inline constexpr UINT LVM_CANCELEDITLABEL = 0x10B3;

inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
// The list keeps no row contents: it asks for them with LVN_GETDISPINFOW, and LVN_ODCACHEHINT
// announces the range it is about to need.
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// Extended styles are set by message and not as window styles. The numbers overlap,
// LVS_EX_GRIDLINES and LVS_REPORT both being 1, and both are DWORD, so the compiler does not
// notice a mix-up.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
// The box is shown as a state image: index 1 is unchecked and 2 checked.
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x00000040;
inline constexpr DWORD LVS_EX_TWOCLICKACTIVATE = 0x00000080;
inline constexpr DWORD LVS_EX_INFOTIP = 0x00000400;
inline constexpr DWORD LVS_EX_UNDERLINEHOT = 0x00000800;
inline constexpr DWORD LVS_EX_LABELTIP = 0x00004000;
inline constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIF_INDENT = 0x0010;

inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Puts a state image index into bits 12 to 15: 2 becomes 0x2000. 0 means no image, and 15 is the
// highest index that fits LVIS_STATEIMAGEMASK.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// Not interchangeable with the header's bits: 0x0001 is the format here but the width in
// HDI_WIDTH, and 0x0004 is the text here but the format there.
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr UINT LVCF_IMAGE = 0x0010;
inline constexpr UINT LVCF_ORDER = 0x0020;

inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// No bit set, so no filter: every row matches.
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;

// Says which part of the row is wanted; it travels in the left field of the RECT that then
// receives the answer.
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;
inline constexpr int LVIR_SELECTBOUNDS = 3;

inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// The value is 0x000E. Test it with &, since a hit reports the one part that was struck.
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

inline constexpr UINT LVFI_PARAM = 0x0001;
inline constexpr UINT LVFI_STRING = 0x0002;
inline constexpr UINT LVFI_WRAP = 0x0020;

inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;

// Not a colour: a COLORREF made of red, green and blue has a zero top byte.
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
// A marker in place of text, telling the list to ask for it with LVN_GETDISPINFOW. It points at
// nothing, so compare with it before reading a pszText. The cast cannot be part of a constant
// expression, hence const and not constexpr.
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(-1);

inline constexpr UINT LVN_ITEMCHANGED = UINT(-101);
inline constexpr UINT LVN_DELETEITEM = UINT(-103);
inline constexpr UINT LVN_DELETEALLITEMS = UINT(-104);
inline constexpr UINT LVN_COLUMNCLICK = UINT(-108);
inline constexpr UINT LVN_ODCACHEHINT = UINT(-113);
inline constexpr UINT LVN_BEGINLABELEDITW = UINT(-175);
// The record's pszText is null when the user gave up the edit, so check it before taking the new
// label.
inline constexpr UINT LVN_ENDLABELEDITW = UINT(-176);
inline constexpr UINT LVN_GETDISPINFOW = UINT(-177);

// pszText: with the get messages the caller's buffer of cchTextMax characters.
struct LVCOLUMNW {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct LVITEMW {
  UINT mask = 0;
  int iItem = 0;
  // 0 is the row itself, that is its first column; further columns count from 1.
  int iSubItem = 0;
  UINT state = 0;
  // Only bits set here are changed. With state LVIS_SELECTED and a mask of LVIS_SELECTED |
  // LVIS_FOCUSED the row is selected and loses the focus.
  UINT stateMask = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};

struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

struct LVFINDINFOW {
  // Decides which field is compared: lParam with LVFI_PARAM, psz with LVFI_STRING.
  UINT flags = 0;
  const char16_t* psz = nullptr;
  LPARAM lParam = 0;
};

// Background pictures (LVM_SETBKIMAGEW): a file (LVBKIF_SOURCE_URL) drawn once at the top-left
// of the rows or tiled (LVBKIF_STYLE_TILE); LVBKIF_SOURCE_NONE removes it.
inline constexpr ULONG LVBKIF_SOURCE_NONE = 0x0;
inline constexpr ULONG LVBKIF_SOURCE_URL = 0x2;
// The low two bits hold one source number; mask before comparing. A tiled file is 0x12, and 0x12 &
// 0x3 gives LVBKIF_SOURCE_URL.
inline constexpr ULONG LVBKIF_SOURCE_MASK = 0x3;
inline constexpr ULONG LVBKIF_STYLE_TILE = 0x10;
struct LVBKIMAGEW {
  ULONG ulFlags = 0;
  LPWSTR pszImage = nullptr;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  // LVIF_ bits of what changed. A row has just been selected when LVIF_STATE is set here and
  // LVIS_SELECTED is in uNewState but not in uOldState.
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};

struct NMLVDISPINFOW {
  NMHDR hdr;
  // The mask says what the list wants to know; the handler fills in those fields for the row and
  // column named.
  LVITEMW item;
};

struct NMLVCACHEHINT {
  NMHDR hdr;
  // Both ends belong to the range: 10 to 19 are ten rows.
  int iFrom = 0;
  int iTo = 0;
};

struct NMLVCUSTOMDRAW {
  // First in the record, so that one pointer serves as NMHDR, NMCUSTOMDRAW and this type.
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iSubItem = 0;
};

// The application's comparison: item data of two rows and the caller's parameter.
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// --- Tool tips: the text a tool asks of its window (by call-back) ------------------------
inline constexpr UINT TTN_NEEDTEXTA = UINT(-520);
// Check the code before casting: this one comes with the wide record, TTN_NEEDTEXTA with the
// narrow one, whose szText is half as many bytes.
inline constexpr UINT TTN_NEEDTEXTW = UINT(-530);
inline constexpr UINT TTF_TRANSPARENT = 0x0100;
// hdr.idFrom is the tool's identifier; the answer goes into szText (or lpszText).
struct NMTTDISPINFOW {
  NMHDR hdr;
  const char16_t* lpszText = nullptr;
  // Room for 79 characters and the closing zero. Longer text goes through lpszText, and must then
  // outlive the handler.
  char16_t szText[80] = {};
  UINT uFlags = 0;
  LPARAM lParam = 0;
};
struct NMTTDISPINFOA {
  NMHDR hdr;
  const char* lpszText = nullptr;
  char szText[80] = {};
  UINT uFlags = 0;
  LPARAM lParam = 0;
};

// --- Tree ------------------------------------------------------------------------------
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
// Equal to TVE_COLLAPSE | TVE_EXPAND, so compare the whole value; a test for the expand bit would
// also catch a toggle.
inline constexpr UINT TVE_TOGGLE = 0x0003;
inline constexpr UINT TVSIL_NORMAL = 0;
inline constexpr UINT TVN_SELCHANGEDW = UINT(-451);
// Sent before the branch opens or closes, when a nonzero answer still prevents it;
// TVN_ITEMEXPANDEDW comes afterwards.
inline constexpr UINT TVN_ITEMEXPANDINGW = UINT(-454);
inline constexpr UINT TVN_ITEMEXPANDEDW = UINT(-455);
inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
// Icon and label only, 0x0006: a click on the button, the indent or the space to the right is not
// on the item.
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;

// Left incomplete here, so code that has only this header can pass handles on and compare them,
// but not look inside.
struct TREEITEM;
using HTREEITEM = TREEITEM*;
// These three are markers and not items, and must not be dereferenced: TVI_ROOT stands for the
// parent of top-level items, the other two for a place among siblings.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(-0x0FFFF);
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);

struct TVITEMW {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  LPARAM lParam = 0;
};

struct NMTREEVIEWW {
  NMHDR hdr;
  // For the expand notifications a TVE_ code.
  UINT action = 0;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag{};
};

// --- Edit ------------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
// For multi-line edits: Enter starts a new line and does not press the dialog's default button.
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0x00B0;
// Takes start and end; 0 and -1 select the whole text.
inline constexpr UINT EM_SETSEL = 0x00B1;
// Limits what the user can enter, not text that the program sets.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETMARGINS = 0x00D4;
// Bits that say which margins EM_SETMARGINS changes; the left width is in the low word of lParam,
// the right in the high word.
inline constexpr WPARAM EC_LEFTMARGIN = 0x0001;
inline constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
// Edit codes travel in the high word of WM_COMMAND's wParam, hence WORD and not the negative UINT
// of the WM_NOTIFY codes.
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_KILLFOCUS = 0x0200;

// The combo box window: a drop-down list (CBS_DROPDOWNLIST) or an editable drop-down
// (CBS_DROPDOWN) over QComboBox. As the system's drop-down boxes, the window is as tall as its
// selection field: a taller rectangle is the room the list may take, not the field's height.
// A user's choice sends CBN_SELCHANGE, opening and closing the list CBN_DROPDOWN and
// CBN_CLOSEUP, typing into the edit part CBN_EDITCHANGE to the parent (WM_COMMAND). Mouse moves
// over the control arrive as WM_MOUSEMOVE; derived classes paint over the face in PaintOver.
#pragma once

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

class QComboBox;
class CDC;

inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr int CB_ERR = -1;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;

class ZV_API CComboBox : public CWnd {
 public:
  ~CComboBox() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int AddString(const QString& text);
  int InsertString(int index, const QString& text);
  // The number of items left, CB_ERR for a bad index.
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // The index, or CB_ERR (and no selection) for a bad one.
  int SetCurSel(int index);
  QString GetLBText(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  BOOL GetDroppedState() const { return m_dropped ? TRUE : FALSE; }
  void ShowDropDown(BOOL show = TRUE);
  // Index -1 is the selection field.
  ZV_LOCAL int SetItemHeight(int index, UINT height);
  // The height of the selection field: its text line with a frame, at least the height set
  // for it.
  int FieldHeight() const;
  // The shown text (the selection, or the edit's text).
  QString GetCurrentText() const;
  // The edit part of an editable box: its text, and the characters from `start` to `end`
  // (-1: the end) selected.
  void SetEditText(const QString& text);
  void SetEditSel(int start, int end);

  QComboBox* GetComboBox() const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Drawing over the face after the combo box painted it.
  virtual void PaintOver(CDC*) {}

 private:
  class Box;
  friend class Box;
  static constexpr int kFieldPadding = 6;
  // A drop-down box taller than its field is cut to the field; true when it was.
  ZV_LOCAL bool KeepFieldHeight();
  Box* m_box = nullptr;
  bool m_dropped = false;
};

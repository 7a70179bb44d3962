// The pending-message box beside the tray icon: a title with the number of rows, one row per
// conversation with waiting messages (the latest on top), "忽略" to empty it and stop the
// blinking, "查看全部" to open everything. A click on a row opens that conversation.
#pragma once

#include "msgbox/msg_rows.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace notibar {

inline constexpr UINT kRowsChangedMessage = 4384;  // wParam: the number of rows
inline constexpr UINT_PTR kHideTimer = 4377;       // hides the box once the cursor is outside
inline constexpr UINT kMsgBoxId = 6553;
inline constexpr int kMsgBoxWidth = 219;

class ZV_TEST_API CMsgContainerWnd : public CWnd {
 public:
  explicit CMsgContainerWnd(ServiceSource lookUp);

  // A top-most tool window at `rect` (screen), hidden.
  // `growsDown`: the box hangs below an icon near the top of the screen, so it keeps its top
  // edge when it fits itself to its rows (its bottom edge otherwise).
  BOOL CreateMsgBox(const RECT& rect, bool growsDown = false);
  // Sizes the box to its rows and shows it without activating it; nothing without rows.
  void ShowRows();
  void UpdateMsgItem(const QString& mainType, const QString& subType, const QString& keyText, DWORD msgId, DWORD count,
                     bool add);
  void ClearRows();
  const MsgRows& Rows() const { return m_rows; }

  // The clickable places, in client coordinates.
  CRect IgnoreRect() const;
  CRect ViewAllRect() const;
  CRect RowRect(std::size_t displayIndex) const;
  // The row under the resting mouse, drawn in the highlight; -1 when none.
  int HotRow() const { return m_hotRow; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FitToRows(std::size_t count);
  void Paint(CDC* dc);
  void OnClick(POINT point);
  void OpenRow(const MsgRow& row);
  void OpenSystemRow(const MsgRow& row);
  void OpenAll();
  bool CursorInside() const;
  int RowAt(POINT point) const;
  void SetHotRow(int row);

  ServiceSource m_lookUp;
  MsgRows m_rows;
  bool m_growsDown = false;
  int m_hotRow = -1;
};

}  // namespace notibar

// A skinned push button used as the tab of one own-stock folder: it stays pushed while its
// folder is shown, can be renamed in place by a double-click, and tells its parent of
// pushes (1040, posted), right button down and up (1043, 1041) and renames (1042).
#pragma once

#include <memory>

#include <QString>

#include "lookkit/button_ex.h"
#include "port/visibility.h"

class CEdit;

class ZV_API CSelfStockTabButton : public CButtonEx {
 public:
  static constexpr UINT kEditId = 34345;
  static constexpr int kNameLimit = 20;

  CSelfStockTabButton();
  ZV_LOCAL ~CSelfStockTabButton() override;
  static CSelfStockTabButton* CreateObject() { return new CSelfStockTabButton(); }

  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL SetBitmaps(const QString& normal, const QString& hover, const QString& pressed);
  void SetButtonText(const QString& text);
  ZV_LOCAL BOOL IsShowToolTip();
  void SetData(DWORD data) { m_data = data; }
  DWORD GetData() const { return m_data; }
  void EnableEdit(BOOL allow) { m_renameAllowed = allow; }
  void SetPushState();
  void UnlockPushState();
  int GetPushState() const { return m_pushed; }
  void SetEditState();
  BOOL GetEditState() const;
  ZV_LOCAL CRect GetEditRect() const;
  CEdit* RenameEditor() const { return m_edit.get(); }
  // The tooltip text shown for the caption (empty while it fits).
  const QString& TipText() const { return m_tip; }

  ZV_LOCAL void DrawItem(DRAWITEMSTRUCT* item) override;
  ZV_LOCAL void DrawNormalItem(DRAWITEMSTRUCT* item);
  ZV_LOCAL void DrawSelectItem(DRAWITEMSTRUCT* item);
  ZV_LOCAL BOOL PreTranslateMessage(MSG* msg) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void OnEditKillFocus();
  ZV_LOCAL void DrawFrame(DRAWITEMSTRUCT* item, bool selected);
  ZV_LOCAL bool CaptionFits() const;
  ZV_LOCAL void UpdateTip();
  ZV_LOCAL void PostPushed();

  QString m_paths[3];
  int m_pushed = 0;
  DWORD m_data = 0xFFFFFFFF;
  BOOL m_renameAllowed = TRUE;
  std::unique_ptr<CEdit> m_edit;
  QString m_tip;
};

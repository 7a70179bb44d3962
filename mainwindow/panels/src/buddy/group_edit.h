// The in-place editor of a folder name: Enter or leaving it ends the edit and tells the parent
// panel the new name (1126, wParam a QString* valid during the call, lParam the folder id) or
// that nothing changed (1127). Leaving it empty is refused with a box and the old name stays.
#pragma once

#include <memory>

#include <QString>

#include "port/ui/edit.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

namespace homedeck::panels {

class PanelServices;

class ZV_TEST_API CGroupEdit : public CEdit {
 public:
  static constexpr UINT kControlId = 1001;
  static constexpr UINT kTextLimit = 20;

  explicit CGroupEdit(PanelServices& services);
  ~CGroupEdit() override;

  void SetInitialText(const QString& text);
  const QString& InitialText() const { return m_initial; }
  void SetFolderId(DWORD folder) { m_folder = folder; }
  void SetRename(bool rename) { m_rename = rename; }
  void ApplyFont();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void Finish(const QString& text);

  PanelServices& m_services;
  QString m_initial;
  DWORD m_folder = 0;
  bool m_rename = false;
  bool m_finished = false;
  CFont m_font;
};

}  // namespace homedeck::panels

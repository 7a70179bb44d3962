// The report list's in-place label editor: opened over a row's label, it asks the parent
// before and after (LVN_BEGINLABELEDITW, LVN_ENDLABELEDITW) and takes the new text when the
// parent accepts it. The edited row follows insertions and removals above it.
#pragma once

#include <memory>
#include <vector>

#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ZV_LOCAL CListCtrl::LabelEditor {
 public:
  // The list owns its editor and outlives it.
  explicit LabelEditor(CListCtrl& list);
  ~LabelEditor();

  CEdit* begin(int row);
  void end(bool cancel);
  // The open editor, or null.
  CEdit* Control() const;
  int Row() const { return m_row; }
  void RowInserted(int at);
  void RowRemoved(int index);
  // Frees the editors with the list's window.
  void clear();

 private:
  class Edit;

  CListCtrl& m_list;
  std::unique_ptr<Edit> m_edit;
  std::vector<std::unique_ptr<Edit>> m_retired;
  int m_row = -1;
  bool m_ending = false;
};

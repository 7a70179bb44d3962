/*
 * Runs the in-place edit of a row's label, from asking the parent to storing the text. begin
 * places an edit control over the label and gives it the focus; that control's own messages lead
 * to end, which reports the result to the parent. A finished control is kept in m_retired, because
 * end may be running inside one of its messages, and clear frees it later. m_row is -1 while
 * nothing is edited.
 */
#include "list_ctrl_label_edit.h"

#include <utility>

#include <QWidget>

#include "index_shift.h"
#include "port/ui/edit.h"

// Enter commits, Escape cancels, leaving the editor commits.
class CListCtrl::LabelEditor::Edit : public CEdit {
 public:
  explicit Edit(LabelEditor& editor) : m_editor(editor) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      m_editor.end(wParam == VK_ESCAPE);
      return 0;
    }
    // end hides the editor, and that can itself take the focus away; the visibility test keeps
    // such a message from starting another commit.
    if (message == WM_KILLFOCUS && IsWindowVisible()) {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      m_editor.end(false);
      return result;
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }

 private:
  LabelEditor& m_editor;
};

CListCtrl::LabelEditor::LabelEditor(CListCtrl& list) : m_list(list) {}

// Defined here because destroying the unique_ptr members needs the complete Edit class.
CListCtrl::LabelEditor::~LabelEditor() = default;

CEdit* CListCtrl::LabelEditor::Control() const { return m_edit.get(); }

void CListCtrl::LabelEditor::RowInserted(int at) { m_row = port::ui::IndexAfterInsert(m_row, at); }

void CListCtrl::LabelEditor::RowRemoved(int index) { m_row = port::ui::IndexAfterRemove(m_row, index); }

// Frees the controls without notifying the parent, so an open edit is dropped. It must not run
// from inside an editor's own message.
void CListCtrl::LabelEditor::clear() {
  m_edit.reset();
  m_retired.clear();
}

// Returns null when the row is invalid, the parent refuses with a nonzero answer, or the control
// cannot be created. An edit already open is committed first.
CEdit* CListCtrl::LabelEditor::begin(int row) {
  if (!m_list.ValidRow(row)) return nullptr;
  if (m_edit) end(false);
  m_list.EnsureVisible(row, FALSE);
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = row;
  QString text = m_list.CellText(row, 0);
  info.item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(text.utf16()));
  info.item.lParam = m_list.m_rows[std::size_t(row)].data;
  if (m_list.Notify(&info.hdr, LVN_BEGINLABELEDITW)) return nullptr;
  RECT label = m_list.SubItemRect(row, 0, LVIR_LABEL);
  m_edit = std::make_unique<Edit>(*this);
  if (!m_edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label, &m_list, 1)) {
    m_edit.reset();
    return nullptr;
  }
  // Recorded only once the control exists, so a failed start leaves no edited row behind.
  m_row = row;
  if (m_list.GetFont()) m_edit->SetFont(m_list.GetFont());
  m_edit->SetWindowText(text);
  m_edit->SetSel(0, -1);
  m_edit->SetFocus();
  return m_edit.get();
}

void CListCtrl::LabelEditor::end(bool cancel) {
  // Hiding, notifying and destroying can lead back here, and the flag makes such nested calls do
  // nothing.
  if (!m_edit || m_ending) return;
  m_ending = true;
  const QString text = m_edit->GetWindowText();
  const int row = m_row;
  // The editor may be the caller: it goes out of sight now and is freed later.
  m_edit->ShowWindow(SW_HIDE);
  m_retired.push_back(std::move(m_edit));
  m_row = -1;
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.lParam = m_list.ValidRow(row) ? m_list.m_rows[std::size_t(row)].data : 0;
  QString copy = text;
  // A null text tells the parent that the edit was cancelled.
  info.item.pszText = cancel ? nullptr : const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(copy.utf16()));
  info.item.cchTextMax = int(copy.size()) + 1;
  const LRESULT accept = m_list.Notify(&info.hdr, LVN_ENDLABELEDITW);
  // The row is checked again because the parent's handler may have deleted rows.
  if (!cancel && accept && m_list.ValidRow(row)) m_list.SetItemText(row, 0, text);
  m_retired.back()->DestroyWindow();
  m_ending = false;
  if (m_list.Widget()) m_list.Widget()->setFocus();
}

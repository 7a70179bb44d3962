// The report list's in-place label editor.
#include <QWidget>

#include "list_ctrl_private.h"

CEdit* CListCtrl::beginEdit(int row) {
  if (!validRow(row)) return nullptr;
  if (m_edit) endEdit(false);
  EnsureVisible(row, FALSE);
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = row;
  QString text = cellText(row, 0);
  info.item.pszText = const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(text.utf16()));
  info.item.lParam = m_rows[std::size_t(row)].data;
  if (notify(&info.hdr, LVN_BEGINLABELEDITW)) return nullptr;
  RECT label = subItemRect(row, 0, LVIR_LABEL);
  m_edit = std::make_unique<LabelEdit>(this);
  if (!m_edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label, this, 1)) {
    m_edit.reset();
    return nullptr;
  }
  m_editRow = row;
  if (GetFont()) m_edit->SetFont(GetFont());
  m_edit->SetWindowText(text);
  m_edit->SetSel(0, -1);
  m_edit->SetFocus();
  return m_edit.get();
}

void CListCtrl::endEdit(bool cancel) {
  if (!m_edit || m_ending) return;
  m_ending = true;
  const QString text = m_edit->GetWindowText();
  const int row = m_editRow;
  // The editor may be the caller: it goes out of sight now and is freed later.
  m_edit->ShowWindow(SW_HIDE);
  m_retiredEdits.push_back(std::move(m_edit));
  m_editRow = -1;
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.lParam = validRow(row) ? m_rows[std::size_t(row)].data : 0;
  QString copy = text;
  info.item.pszText = cancel ? nullptr : const_cast<LPWSTR>(reinterpret_cast<const char16_t*>(copy.utf16()));
  info.item.cchTextMax = int(copy.size()) + 1;
  const LRESULT accept = notify(&info.hdr, LVN_ENDLABELEDITW);
  if (!cancel && accept && validRow(row)) SetItemText(row, 0, text);
  m_retiredEdits.back()->DestroyWindow();
  m_ending = false;
  if (widget()) widget()->setFocus();
}

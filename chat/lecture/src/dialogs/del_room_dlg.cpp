/*
 * Asks for confirmation in a small dialog whose controls are made in OnInitDialog, leaving the
 * handling of OK and Cancel to the base class.
 */
#include "dialogs/del_room_dlg.h"

#include "dialogs/room_dialog_ids.h"
#include "dialogs/room_dialog_parts.h"

using namespace Qt::StringLiterals;

CDelRoom::CDelRoom() : CCommonDlg(lecture::kTemplateDeleteRoom, nullptr) { m_templateSize = {260, 130}; }

CDelRoom::~CDelRoom() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDelRoom::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetCaption(u"删除子群"_s, FALSE);
  lecture::MakeLabel(m_question, u"您确定要删除该子群吗?"_s, CRect(20, 50, 240, 70), this);
  lecture::MakeOkCancel(*this, m_ok, m_cancel);
  return TRUE;
}

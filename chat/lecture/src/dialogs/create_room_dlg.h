// The modeless dialog "创建子群" for a new room under a parent room: name, password,
// microphone-order time and maximum user count. OK hands the room to the room tree window
// (message 2026) and closes; the object lives with the tree and makes its window again at the
// next opening.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "module/talkpane_service.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class ZV_TEST_API CCreateRoomDlg : public CCommonDlg {
 public:
  explicit CCreateRoomDlg(ServiceSource services = talkpane::PlatformService);
  ~CCreateRoomDlg() override;

  // Set before every opening; `target` receives the new room.
  void SetData(DWORD groupId, DWORD parentRoomId, const QString& parentName, HWND target);
  // Makes the window when there is none (desktop parent), then shows it on top of the others.
  void Open();

  DWORD ParentRoomId() const { return m_parentRoomId; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { CloseDialog(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CFlatEdit m_parentName;
  CFlatEdit m_name;
  CFlatEdit m_password;
  CFlatEdit m_micOrderTime;
  CFlatEdit m_maxUsers;
  CStatic m_labels[5];
  CButtonEx m_ok;
  CButtonEx m_cancel;
  DWORD m_groupId = 0;
  DWORD m_parentRoomId = 0;
  QString m_parentNameText;
  HWND m_target = nullptr;
  ServiceSource m_services;  // where the main window manager is found
};

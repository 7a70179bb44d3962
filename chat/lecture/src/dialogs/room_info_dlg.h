// The page "群信息" of the room information dialog: a room's name, password, microphone-order
// time, maximum user count and chat interval, editable only by the group's owner and
// administrators (and the main room's name by nobody). A set password shows as "******".
#pragma once

#include <QString>

#include "lookkit/flat_edit.h"
#include "lookkit/prefs_page.h"
#include "port/ui/button.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace lecture {
struct RoomEditRecord;
}

class ZV_TEST_API CRoomInfoDlg : public CSAPrefsSubDlg {
 public:
  // What the password field shows for a room that has a password.
  static inline const QString kPasswordMask = QStringLiteral("******");

  CRoomInfoDlg();
  ~CRoomInfoDlg() override;

  void SetRoomData(const QString& name, const QString& password, WORD micOrderTime, WORD maxUsers, DWORD roomId,
                   bool editable);
  // The page's fields as a modify record of the room; a password left at the mask keeps the
  // room's own. Returns the chat interval.
  WORD ReadRecord(lecture::RoomEditRecord& record);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CFlatEdit m_name;
  CFlatEdit m_password;
  CFlatEdit m_micOrderTime;
  CFlatEdit m_maxUsers;
  CFlatEdit m_chatInterval;
  CButton m_button;
  CStatic m_labels[5];
  QString m_roomName;
  QString m_roomPassword;
  WORD m_micOrderTimeValue = 0;
  WORD m_maxUsersValue = 0;
  DWORD m_roomId = 0;
  bool m_editable = false;
};

// The notice that a teacher started a lesson in one of the user's groups; OK opens the
// group's chat window and makes it join the lesson.
#pragma once

#include <memory>

#include <QString>

#include "events/event_core.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/statics.h"
#include "port/visibility.h"

namespace homedeck {
class LectureNotice;
}

namespace homedeck::events {

// Control identifiers of the notice.
inline constexpr int kIdTeachTopic = 3876;
inline constexpr int kIdTeachTitle = 3877;

}  // namespace homedeck::events

class ZV_TEST_API CDlgTeachSysMsg : public CCommonDlg {
 public:
  CDlgTeachSysMsg(std::unique_ptr<homedeck::events::EventCore> core, CWnd* parent);
  ~CDlgTeachSysMsg() override;

  // Takes "strRoomBoard", "dwTeacherUin" and "dwGroupId" of the notice and builds both lines;
  // with `update` an open notice shows them at once.
  void SetNotice(IBaseData* notice, BOOL update);

  BOOL OnInitDialog() override;
  void OnOK() override;

  DWORD GroupId() const { return m_dwGroupId; }
  DWORD Teacher() const { return m_dwTeacher; }
  const QString& TitleLine() const { return m_strTitle; }
  const QString& TopicLine() const { return m_strTopic; }

 protected:
  // The caption's close button ends the run as Cancel does.
  void CloseDialog() override { EndDialog(IDCANCEL); }

 private:
  void ShowLines();

  std::unique_ptr<homedeck::events::EventCore> m_core;
  DWORD m_dwGroupId = 0;
  DWORD m_dwTeacher = 0;
  QString m_strTopic;
  QString m_strTitle;
  CStaticText m_title;
  CStaticText m_topic;
  CButtonEx m_btnOk;
  CButtonEx m_btnCancel;
};

namespace homedeck::events {

// The manager's lecture notice over CDlgTeachSysMsg; `parent` null stands for the desktop.
ZV_TEST_API std::unique_ptr<LectureNotice> NewTeachNotice(CWnd* parent);
ZV_TEST_API std::unique_ptr<LectureNotice> NewTeachNotice(std::unique_ptr<EventCore> core, CWnd* parent);

}  // namespace homedeck::events

// Starting, ending and joining the group's lecture from the group window. The application has
// one current classroom: starting or joining here first asks to leave another window's lesson.
#include "interfaces/homedeck.h"
#include "port/ui/nested_loop.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "teachbar/teach_bar_wnd.h"
#include "toolbars/group_tool_bar.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/lesson_room.h"

using namespace Qt::StringLiterals;

namespace {

// Starting and joining run the same course: leaveOtherClassroom clears the way, this window
// becomes the active classroom, and then the lesson room gets the request. StartStopLecture
// chooses between starting and ending by the stored lecture command and asks for a text before it
// changes anything. Ending also switches the toolbar's lecture item off, and a timer switches it
// on again. The questions run nested message loops, so a window may be destroyed while one is
// open, and pointers are checked again afterwards.
constexpr UINT kLectureItemDelayMs = 5000;
constexpr int kLectureItem = 0;
constexpr LONG kInputBoxKind = 2;
constexpr int kTeachBarWidth = 214;
constexpr int kTeachBarHeight = 24;

}  // namespace

void CChannelDlg::SetLessonRoom(talkpane::ILessonRoom* room) { m_parts->lessonRoom = room; }
void CChannelDlg::SetLectureCommand(BYTE command) { m_lecture->state.lectureCommand = command; }
CTeachBarWnd* CChannelDlg::TeachingBar() const { return m_parts->teachBar.get(); }

void CChannelDlg::JoinLesson() { JoinLecture(); }

// Returns true when there is nothing to leave or the other lesson was asked to quit, and false
// when the caller must give up. JoinLecture and StartStopLecture change no classroom before it has
// returned true.
bool CChannelDlg::leaveOtherClassroom(const QString& question) {
  const auto homedeck = Service<IHomedeckMgr>();
  if (!homedeck) return true;
  // Only group windows are made the current classroom.
  auto* other = static_cast<CChannelDlg*>(homedeck->GetActiveClassroom());
  if (!other || other == this || !other->m_parts->lessonRoom) return true;
  const auto asked = port::ui::RunNested(
      this, [&] { return homedeck->ShowMessageBox(u"提示:"_s, question, homedeck::kBoxYesNo, this); });
  // OwnerGone has to be tested first: it means this window was destroyed during the box, so no
  // member may be touched any more.
  if (asked.OwnerGone() || FAILED(*asked)) return false;
  // The other classroom's window may have gone while the question was open.
  if (homedeck->GetActiveClassroom() == other && talkpane::IsLiveChannelWindow(other) && other->m_parts->lessonRoom)
    other->m_parts->lessonRoom->JoinOrQuitLesson(0);
  return true;
}

void CChannelDlg::JoinLecture() {
  if (!leaveOtherClassroom(u"你加入了其它群的课堂，再次加入会退出原来的课堂，是否继续?"_s)) return;
  // Runs after the question, because leaveOtherClassroom finds the other window through the active
  // classroom that is replaced here.
  if (const auto homedeck = Service<IHomedeckMgr>())
    (void)homedeck->SetActiveClassroom(static_cast<CChannelDlg*>(this));
  if (m_parts->lessonRoom) m_parts->lessonRoom->JoinOrQuitLesson(1);
}

void CChannelDlg::StartStopLecture() {
  Parts& p = *m_parts;
  const auto homedeck = Service<IHomedeckMgr>();
  if (!homedeck) return;
  // Command 1 starts a lesson, and every other value takes the ending branch.
  const bool start = m_lecture->state.lectureCommand == 1;
  QString text;
  const auto asked = port::ui::RunNested(this, [&] {
    return homedeck->InputBox(start ? u"您确定发起讲课吗"_s : u"您确定结束讲课吗"_s,
                              start ? u"课堂概述:"_s : u"结束原因:"_s, &text, kInputBoxKind);
  });
  if (asked.OwnerGone() || FAILED(*asked)) return;
  if (start) {
    if (!leaveOtherClassroom(u"你加入了其它群的课堂，再次开课会退出原来的课堂，是否继续?"_s)) return;
    (void)homedeck->SetActiveClassroom(static_cast<CChannelDlg*>(this));
  } else {
    // Clears the entry only if it is this window's own, so that ending here does not unseat
    // another group's classroom.
    if (homedeck->GetActiveClassroom() == static_cast<CChannelDlg*>(this)) (void)homedeck->SetActiveClassroom(nullptr);
    // The lecture item stays off for a while so the end request is not followed by a start.
    if (p.toolBar && p.toolBar->m_hWnd) {
      p.toolBar->EnableButton(kLectureItem, FALSE);
      (void)SetTimer(talkpane::kLectureItemTimer, kLectureItemDelayMs);
    }
  }
  if (p.lessonRoom) p.lessonRoom->StartOrEndLesson(BYTE(m_lecture->state.lectureCommand), text);
}

void CChannelDlg::onLectureItemTimer() {
  (void)KillTimer(talkpane::kLectureItemTimer);
  if (m_parts->toolBar && m_parts->toolBar->m_hWnd) m_parts->toolBar->EnableButton(kLectureItem, TRUE);
}

void CChannelDlg::createTeachingBar() {
  Parts& p = *m_parts;
  if (!p.view || !p.view->m_hWnd) return;
  CRect view;
  p.view->GetWindowRect(&view);
  ScreenToClient(&view);
  auto bar = std::make_unique<CTeachBarWnd>();
  // The bar sits in the view's top right corner, in client coordinates. With view.right 600 and
  // view.top 100 it covers 386 to 600 across and 100 to 124 down.
  const RECT rect{view.right - kTeachBarWidth, view.top, view.right, view.top + kTeachBarHeight};
  if (!bar->Create(this, rect)) return;
  bar->SetGroupId(p.key);
  p.teachBar = std::move(bar);
  // Parts owns the bar; both setters get the plain pointer, and only after Create has succeeded.
  SetTeachingBar(p.teachBar.get());
  SetLectureBar(p.teachBar.get());
}

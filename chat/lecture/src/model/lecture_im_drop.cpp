// Short losses of the IM link: the lecture room waits a minute for a new login before the
// own user leaves the lesson.
#include "interfaces/group.h"
#include "interfaces/group_callbacks.h"
#include "model/lecture_model.h"
#include "port/timer_scheduler.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace lecture {
namespace {

constexpr UINT_PTR kImDropTimer = 1009;
constexpr UINT kImDropWaitMs = 60000;

void AudioLog(const char16_t* text) { ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s", text); }

}  // namespace

void LectureModel::StopImDropTimer() { (void)port::timerScheduler().stop(this, kImDropTimer); }

void LectureModel::OnNetworkBroken() {
  AudioLog(u"通知:IM掉线,计时开始");
  // A second loss while the timer runs keeps the first deadline: losses at 0 and 40 seconds still
  // time out at 60.
  if (port::timerScheduler().isRunning(this, kImDropTimer)) return;
  port::timerScheduler().start(this, kImDropTimer, kImDropWaitMs, [this] {
    StopImDropTimer();
    // Cleared before the timeout work, so a login after the minute no longer counts as a
    // reconnect.
    m_bImDropPending = false;
    OnImDropTimeout();
  });
  m_bImDropPending = true;
}

void LectureModel::OnLoginSucceeded() {
  StopImDropTimer();
  // The flag is set only between a loss and its login or timeout, so a login with no loss before
  // it leaves m_bImReconnected alone.
  if (m_bImDropPending) {
    m_bImReconnected = true;
    m_bImDropPending = false;
  }
  AudioLog(u"通知:IM掉线重连成功!");
  (void)QueryOwnRoomLessonInfo();
  if (const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr) (void)group->StartStatusPolling();
}

bool LectureModel::QueryOwnRoomLessonInfo() {
  const RoomNode* room = m_tree.FindRoomOfMember(m_links.selfUin);
  return room && SUCCEEDED(QueryRoomLessonInfo(room->info.dwRoomId));
}

void LectureModel::OnImDropTimeout() {
  AudioLog(u"通知:IM掉线!计时结束");
  CloseVoiceLink();
  // The quit reply is built locally and carries the current room, because OnQuitLessonReply
  // ignores a reply about another room.
  ComPtr<IBaseData> room;
  if (!BaseData::CreateData(room.put())) return;
  (void)room->SetDword(u"dwRoomId", m_lesson.dwRoomId);
  (void)OnQuitLessonReply(GroupResult::Success, m_links.ownerId, room.get());
}

}  // namespace lecture

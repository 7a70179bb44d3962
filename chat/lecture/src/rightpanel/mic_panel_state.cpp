/*
 * Keeps the microphone state by feeding room events, button presses and timer ticks into one set
 * of flags. Press returns the request to send but leaves m_onMic, m_robForbidden and
 * m_micControlled alone; those change when events arrive through OnEvent. The mode caption doubles
 * as the mode itself, since Chairman compares m_modeText with kChairmanMode. No timer is started
 * here: m_countdownRunning and m_robGuardRunning say which one is wanted, and the owner calls
 * OnCountdownTick and OnRobGuard.
 */
#include "rightpanel/mic_panel_state.h"

#include "interfaces/group_notices.h"
#include "model/lecture_events.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace lecture {

namespace {

// btMicStatus packs robbing forbidden in bit 0 and the microphone controlled in bit 1.
constexpr DWORD kStatusRobForbidden = 1;
constexpr DWORD kStatusControlled = 2;

QString Seconds(WORD seconds) { return QString::number(seconds) + u's'; }

}  // namespace

// The captions name what the next press asks for, not the present state, so they flip with the
// same flags that Press reads.
QString MicPanelState::RobCaption() const { return m_onMic ? u"下麦"_s : u"抢麦"_s; }
QString MicPanelState::ForbidCaption() const { return m_robForbidden ? u"允许抢麦"_s : u"禁止抢麦"_s; }
QString MicPanelState::ControlCaption() const { return m_micControlled ? u"放麦"_s : u"控麦"_s; }

bool MicPanelState::Enabled(UINT button) const {
  switch (button) {
    case kModeButtonId:
      return m_modeEnabled;
    case kRobButtonId:
      return m_robEnabled;
    case kForbidButtonId:
      return m_forbidEnabled;
    case kControlButtonId:
      return m_controlEnabled;
    default:
      return false;
  }
}

void MicPanelState::Enable(UINT button, bool enable) {
  switch (button) {
    case kModeButtonId:
      m_modeEnabled = enable;
      break;
    case kRobButtonId:
      m_robEnabled = enable;
      break;
    case kForbidButtonId:
      m_forbidEnabled = enable;
      break;
    case kControlButtonId:
      m_controlEnabled = enable;
      break;
    default:
      break;
  }
}

bool MicPanelState::IsTeacher() const {
  // An unset callback gives 0, and 0 never counts as a teacher, so an unset selfUin of 0 cannot
  // match an absent teacher.
  const DWORD teacher = m_roles.teacherUin ? m_roles.teacherUin() : 0;
  return teacher != 0 && teacher == m_roles.selfUin;
}

// Leaves the enabled flags and the countdown alone; callers set those themselves.
void MicPanelState::reset() { m_onMic = m_robForbidden = m_micControlled = false; }

void MicPanelState::EnableThree(bool rob, bool forbid, bool control) {
  m_robEnabled = rob;
  m_forbidEnabled = forbid;
  m_controlEnabled = control;
}

void MicPanelState::StartCountdown(WORD seconds) {
  m_countdown = seconds;
  // The text is set at once, so 30 shows "30s" before the first tick.
  m_countdownText = Seconds(seconds);
  m_countdownRunning = true;
}

// The number and its text stay as they are; a caller that wants the caption gone clears it too.
void MicPanelState::StopCountdown() { m_countdownRunning = false; }

std::optional<MicRequest> MicPanelState::Press(UINT button) {
  switch (button) {
    case kRobButtonId:
      if (!m_onMic) {
        // A second request only after the guard has run out.
        m_robEnabled = false;
        m_robGuardRunning = true;
        return MicRequest{MicRequest::kUpDown, 1};
      }
      // Off the microphone the button means rob again, which is forbidden here.
      if (m_robForbidden) m_robEnabled = false;
      return MicRequest{MicRequest::kUpDown, 2};
    case kForbidButtonId:
      return MicRequest{MicRequest::kControl, BYTE(m_robForbidden ? 3 : 1)};
    case kControlButtonId:
      return MicRequest{MicRequest::kControl, BYTE(m_micControlled ? 4 : 2)};
    default:
      return std::nullopt;
  }
}

void MicPanelState::OnRobGuard() {
  m_robGuardRunning = false;
  // The mode is read when the guard ends, so a switch to chairman mode in the meantime keeps the
  // button disabled.
  m_robEnabled = !Chairman();
}

void MicPanelState::OnCountdownTick() {
  // While the microphone is controlled the number stands still, but the countdown keeps running.
  // Otherwise 2 becomes 1 and shows "1s", and the next tick reaches 0, clears the text and stops.
  if (!m_micControlled && m_countdown > 0) --m_countdown;
  m_modeText = kQueueMode;
  if (m_countdown > 0) {
    m_countdownText = Seconds(m_countdown);
  } else {
    m_countdownText.clear();
    StopCountdown();
  }
}

// Changes the flags directly; Effects carries what is not stored here, the board text and the wish
// for a new layout. Events not listed change nothing.
MicPanelState::Effects MicPanelState::OnEvent(DWORD event, IBaseData* data) {
  using namespace LectureEvent;
  Effects effects;
  // The result is optional, and an empty optional equals no number, so tests such as == 2u are
  // false for a missing field.
  const auto number = [event, data](const char16_t* key) { return ReadEventNumber(event, data, key); };
  switch (event) {
    case kTakeOverReplyEvent:
      // A missing result counts as a failure.
      if (BaseData::ReadDword(data, u"dwRetCode", 1) == 0) m_modeEnabled = true;
      break;
    case kLessonJoined:
      if (Chairman()) {
        EnableThree(false, false, false);
      } else {
        const bool teacher = IsTeacher();
        m_robEnabled = !m_robForbidden;
        m_modeEnabled = m_forbidEnabled = m_controlEnabled = teacher;
      }
      break;
    case kMicModeChanged: {
      const auto mode = number(u"btMicMode");
      if (!mode) break;
      // Mode 0 is chairman mode, where the countdown and the three microphone buttons are off;
      // other values count as queue mode. A missing mode has already left the state untouched.
      if (*mode == 0) {
        StopCountdown();
        m_countdown = 0;
        m_countdownText.clear();
        m_modeText = kChairmanMode;
        reset();
        EnableThree(false, false, false);
      } else {
        m_modeText = kQueueMode;
        if (number(u"btTeachingFlag").value_or(0) == 0) {
          EnableThree(false, false, false);
        } else {
          const bool teacher = IsTeacher();
          EnableThree(true, teacher, teacher);
        }
      }
      break;
    }
    case kMicOrder:
      if (const auto type = number(u"btUpdownMicType"); type && (*type == 1 || *type == 2)) m_onMic = *type == 1;
      break;
    case kLessonState: {
      m_onMic = m_robForbidden = m_micControlled = false;
      m_countdown = 0;
      // A missing mode is not 0, so the caption and the three buttons then stay as they were.
      if (number(u"btMicMode") == 0u) {
        m_modeText = kChairmanMode;
        EnableThree(false, false, false);
      }
      // The second test matters when both numbers are 0, which would otherwise enable the button.
      m_modeEnabled = number(u"dwTeacherUin").value_or(0) == m_roles.selfUin && m_roles.selfUin != 0;
      // Must follow the teacher test, because flag 2 disables the button even for the teacher.
      if (number(u"btTeachingFlag") == 2u) m_modeEnabled = false;
      break;
    }
    case kLessonEnded:
      // Also lifts the controlled flag, without which the tick would not count the 1 set below
      // down to 0.
      reset();
      EnableThree(false, false, false);
      // A running countdown ends at its next tick.
      m_countdown = 1;
      break;
    case kMicControl: {
      const auto type = number(u"btCtlMicOperType");
      const WORD speakerTime = WORD(number(u"wCurrentUserSpeakerTime").value_or(0));
      if (type == 1u) {
        m_robForbidden = true;
        m_robEnabled = false;
      } else if (type == 3u) {
        m_robForbidden = false;
        m_robEnabled = true;
      } else if (type && (*type == 2 || *type == 4)) {
        m_micControlled = *type == 2;
        // Replaces the number without starting or stopping anything: a running countdown holds at
        // it after type 2 and goes on from it after type 4. A missing time gives 0, which ends a
        // running countdown at its next tick.
        m_countdown = speakerTime;
      }
      break;
    }
    case kRoomLesson:
      OnRoomEntered(data, effects);
      break;
    case kLeftMicOrder:
      m_onMic = false;
      break;
    case kLeftLesson:
      reset();
      EnableThree(false, false, false);
      break;
    case kMicTurn: {
      m_modeText = kQueueMode;
      StopCountdown();
      // With 3 users and an order time of 60 the text becomes "60s" at once; with no users it is
      // cleared and the countdown stays stopped.
      const WORD users = WORD(number(u"wRoomUserCount").value_or(0));
      if (users > 0)
        StartCountdown(WORD(number(u"wMicOrderTime").value_or(0)));
      else
        m_countdownText.clear();
      break;
    }
    case kOwnAdminChanged: {
      const auto op = number(u"cOpType");
      if (op == 1u) {
        m_forbidEnabled = m_controlEnabled = false;
        if (IsTeacher()) m_modeEnabled = m_forbidEnabled = m_controlEnabled = true;
      } else if (op == 2u) {
        m_modeEnabled = m_forbidEnabled = m_controlEnabled = false;
      }
      effects.relayout = true;
      break;
    }
    case kTeacherChangedAgain:
      m_modeEnabled = false;
      break;
    case kLessonTakenOver:
      m_modeEnabled = true;
      break;
    case kLessonReread:
      m_modeEnabled = false;
      break;
    case kBoardChanged:
      if (auto board = ReadEventText(event, data, u"strRoomBoard")) effects.board = std::move(*board);
      break;
    case GroupNotice::kTeacherChanged: {
      const DWORD to = BaseData::ReadDword(data, u"dwToTeacherUin");
      const bool self = to != 0 && to == m_roles.selfUin;
      if (Chairman())
        EnableThree(false, false, false);
      else
        m_modeEnabled = m_forbidEnabled = m_controlEnabled = self;
      // Set outside the branch so that the new teacher gets the mode button in chairman mode too.
      m_modeEnabled = self;
      break;
    }
    default:
      break;
  }
  return effects;
}

// The full room state after entering a room.
void MicPanelState::OnRoomEntered(IBaseData* data, Effects& effects) {
  constexpr DWORD event = LectureEvent::kRoomLesson;
  const bool manager = IsManager();
  // A missing text becomes an empty one here, so the previous room's board is replaced;
  // kBoardChanged leaves the board alone instead.
  effects.board = ReadEventText(event, data, u"strRoomBoard").value_or(QString());
  if (const auto status = ReadEventNumber(event, data, u"btMicStatus"); status && *status <= 3) {
    // Status 2 means controlled but not forbidden, and 3 means both; a missing or larger status
    // keeps the old flags.
    m_robForbidden = (*status & kStatusRobForbidden) != 0;
    m_micControlled = (*status & kStatusControlled) != 0;
  }
  m_onMic = false;
  m_countdown = 0;
  const auto mode = ReadEventNumber(event, data, u"btMicMode");
  if (mode == 0u) {
    m_modeText = kChairmanMode;
    EnableThree(false, false, false);
  } else if (mode == 1u) {
    m_modeText = kQueueMode;
    const WORD speakerTime = WORD(ReadEventNumber(event, data, u"wCurrentUserSpeakerTime").value_or(0));
    if (speakerTime > 0) StartCountdown(speakerTime);
    // A missing or zero user status disables all three. Otherwise forbid and control go to group
    // managers, not to the teacher as in kMicModeChanged.
    if (ReadEventNumber(event, data, u"dwRoomUserStatus").value_or(0) == 0)
      EnableThree(false, false, false);
    else
      EnableThree(true, manager, manager);
  }
  // Entering disables the mode button in either mode; a later event such as kLessonState can
  // enable it.
  m_modeEnabled = false;
}

}  // namespace lecture

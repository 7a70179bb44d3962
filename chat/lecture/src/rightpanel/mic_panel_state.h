// The own user's microphone state in the right panel: the room's microphone mode, the rob,
// forbid and control flags with their captions, which buttons are enabled, and the speaking
// countdown. It follows the lecture room's events and turns button presses into requests; the
// panel only shows what it holds and runs the two timers it asks for.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseData;

namespace lecture {

// Button ids of the panel.
inline constexpr UINT kModeButtonId = 5021;
inline constexpr UINT kRobButtonId = 5022;
inline constexpr UINT kForbidButtonId = 5023;
inline constexpr UINT kControlButtonId = 5024;

// Kernel's take-over reply, which the panel hears beside the lecture events.
inline constexpr DWORD kTakeOverReplyEvent = 56;

struct MicRequest {
  enum Kind { kMode, kUpDown, kControl } kind;
  BYTE code;
  bool operator==(const MicRequest&) const = default;
};

class ZV_TEST_API MicPanelState {
 public:
  static inline const QString kChairmanMode = QStringLiteral("主席模式");
  static inline const QString kQueueMode = QStringLiteral("麦序模式");

  struct Roles {
    DWORD selfUin = 0;
    std::function<DWORD()> teacherUin;  // the current room's teacher
    std::function<bool()> isManager;    // administrator or owner of the group
  };
  explicit MicPanelState(Roles roles) : m_roles(std::move(roles)) {}

  struct Effects {
    std::optional<QString> board;  // the announcement's new text
    bool relayout = false;         // the manager layout may have changed
  };
  Effects OnEvent(DWORD event, IBaseData* data);

  // A press of the rob, forbid or control button: the request to send, if any.
  std::optional<MicRequest> Press(UINT button);
  // Timer 2, the rob button's guard after a press.
  void OnRobGuard();
  // Timer 1, one second of the countdown.
  void OnCountdownTick();

  const QString& ModeText() const { return m_modeText; }
  const QString& CountdownText() const { return m_countdownText; }
  WORD Countdown() const { return m_countdown; }
  QString RobCaption() const;
  QString ForbidCaption() const;
  QString ControlCaption() const;
  bool OnMic() const { return m_onMic; }
  bool RobForbidden() const { return m_robForbidden; }
  bool MicControlled() const { return m_micControlled; }
  bool Enabled(UINT button) const;
  void Enable(UINT button, bool enable);
  bool CountdownRunning() const { return m_countdownRunning; }
  bool RobGuardRunning() const { return m_robGuardRunning; }

 private:
  bool IsTeacher() const;
  bool IsManager() const { return m_roles.isManager && m_roles.isManager(); }
  bool Chairman() const { return m_modeText == kChairmanMode; }
  void reset();
  void EnableThree(bool rob, bool forbid, bool control);
  void StartCountdown(WORD seconds);
  void StopCountdown();
  void OnRoomEntered(IBaseData* data, Effects& effects);

  Roles m_roles;
  QString m_modeText = kChairmanMode;
  QString m_countdownText;
  WORD m_countdown = 0;
  bool m_onMic = false;
  bool m_robForbidden = false;
  bool m_micControlled = false;
  bool m_modeEnabled = false;
  bool m_robEnabled = false;
  bool m_forbidEnabled = false;
  bool m_controlEnabled = false;
  bool m_countdownRunning = false;
  bool m_robGuardRunning = false;
};

}  // namespace lecture

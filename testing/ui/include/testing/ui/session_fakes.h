// Stand-ins for what the chat sessions call besides ui_state.h and chat_fakes.h: Kernel's
// buddy, group, discussion and temporary session managers (each send is recorded with its
// reply sink, so a test answers it), the main window's shielded-member lists, the report
// service, the add-contact service and the profile request.
// Served from libzv_ui_fakes.so; a test adds them with UiCoreOptions{.extra =
// SessionFakeComponents()} (session_fake_components.h) and empties the state with
// ResetSessionState().
#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "interfaces/msg_pack.h"
#include "interfaces/sessions.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_add_buddy.h"

namespace testing_ui {

inline constexpr CLSID CLSID_FakeBuddySessions = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F80}"_guid;
inline constexpr CLSID CLSID_FakeGroupSessions = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F81}"_guid;
inline constexpr CLSID CLSID_FakeDiscussSessions = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F82}"_guid;
inline constexpr CLSID CLSID_FakeTempSessions = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F83}"_guid;
inline constexpr CLSID CLSID_FakeShieldSettings = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F85}"_guid;
inline constexpr CLSID CLSID_FakeReports = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F86}"_guid;
inline constexpr CLSID CLSID_FakeAddBuddy = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F87}"_guid;
inline constexpr CLSID CLSID_FakeFinder = "{6B7E1F02-3C4D-4E5F-8A90-1B2C3D4E5F88}"_guid;

struct SessionFakeState {
  // Kernel's sessions. The kind is the chat session type (0 buddy, 1 group, 2 temporary, 3
  // discussion); every SendMsg is recorded and answers sendAnswer.
  struct Sent {
    LONG kind;
    DWORD key;
    ComPtr<IIMMsgPack> pack;
    ComPtr<ISendResultSink> sink;
  };
  std::vector<Sent> sent;
  HRESULT sendAnswer = S_OK;
  // Keys whose managers hand out no session, by kind.
  std::set<std::pair<LONG, DWORD>> noSession;
  // Temporary sessions by "dwToUin", with their "dwRootUin"; another Uin has none (expired).
  std::map<DWORD, DWORD> tempSessions;
  std::vector<DWORD> tempLookUps;  // "dwToUin" of each look-up (0 without one)

  // Shielded members by group; a group without an entry has no stored list.
  std::map<DWORD, std::vector<DWORD>> shieldLists;
  // The stored volumes of the lecture room's speaker and microphone (none: E_FAIL).
  std::optional<DWORD> speakerSize;
  std::optional<DWORD> microphoneSize;

  struct Report {
    BYTE kind;
    DWORD id;
    bool operator==(const Report&) const = default;
  };
  std::vector<Report> reports;
  ComPtr<testing_stubs::FakeAddBuddy> addBuddy = testing_stubs::FakeAddBuddy::Make();
  // Profile requests by account text, with their sinks; FindByAccount answers findAnswer.
  std::vector<std::pair<QString, ComPtr<IKeyedSinkBase>>> profileRequests;
  HRESULT findAnswer = S_OK;
};
SessionFakeState& SessionState();
void ResetSessionState();

}  // namespace testing_ui

// A platform core for user-interface tests: the fake services of ui_state.h, plus the
// IM centre, relation and contact status stand-ins of the sign-in fakes (own Uin, buddies).
// Constructing it empties the shared states. Options leave the fake chat-session router out
// and add components.
#pragma once

#include <memory>
#include <vector>

#include <QTemporaryDir>

#include "interfaces/platform_core.h"
#include "port/com.h"
#include "testing/core/test_core.h"

namespace testing_ui {

struct UiCoreOptions {
  // The recording chat-session router of ui_state.h; off where a test loads the real one.
  bool fakeChatSessions = true;
  // More components, after the fakes (a module under test, the chat fakes, storage).
  std::vector<testing_core::CoreComponent> extra;
  // Object classes the core makes (message packs, for example).
  std::vector<testing_core::CoreObject> objects;
};

// The components serving the chat stand-ins of chat_fakes.h.
std::vector<testing_core::CoreComponent> ChatFakeComponents();
// The chat settings stand-in of chat_fakes.h, for tests that do not load the real settings.
testing_core::CoreComponent TalkpaneSettingComponent();
// The chat window's own stand-ins of chat_fakes.h: the chat settings (ChatState().settings)
// and the exit flow (ChatState().exitFlow->exiting).
std::vector<testing_core::CoreComponent> ChatWindowFakeComponents();
// The file-transfer manager and the data route centre of chat_fakes.h (ChatState().transfers,
// ChatState().routed).
std::vector<testing_core::CoreComponent> FileTransferFakeComponents();

class UiCore {
 public:
  explicit UiCore(DWORD selfUin = 10000, UiCoreOptions options = {});
  ~UiCore();
  UiCore(const UiCore&) = delete;
  UiCore& operator=(const UiCore&) = delete;

  bool ready() const;
  void addBuddy(DWORD uin);
  testing_core::TestCore& core();

 private:
  std::unique_ptr<testing_core::TestCore> m_core;
};

}  // namespace testing_ui

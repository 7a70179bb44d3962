// The chat sessions over the fake services: a core with the user-interface fakes, Kernel's
// session stand-ins and the message pack, texts that read as their keys, and sessions made by
// type. A session that a test opens is also the one the fake router finds for its key.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QString>

#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "kinds/session_classes.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "talkpane/messageview/rich_objects.h"
#include "testing/core/linked_module.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/session_fake_components.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace kinds_test {

inline constexpr DWORD kSelf = 10000;
inline constexpr DWORD kPeer = 20001;
inline constexpr DWORD kGroup = 50001;
inline constexpr DWORD kDiscussion = 70001;
inline constexpr LONG kAllTypes[] = {kChatSessionBuddy, kChatSessionGroup, kChatSessionTemp, kChatSessionDiscussion};

// The key of each session type in these tests.
inline DWORD KeyOf(LONG type) {
  switch (type) {
    case kChatSessionGroup:
      return kGroup;
    case kChatSessionDiscussion:
      return kDiscussion;
    default:
      return kPeer;
  }
}

inline const char* KindName(LONG type) {
  static const char* const names[] = {"buddy", "group", "temporary", "discussion"};
  return names[type];
}

// Every text the sessions read is its own key, except the failure line's format.
inline void UseKeysAsTexts() {
  ComPtr<IBaseData> texts;
  ASSERT_TRUE(BaseData::CreateData(texts.Put()));
  for (const char16_t* key :
       {u"DefaultPromote", u"InvalidMsgPromote", u"BuddyOffLineTip", u"BuddyAwayTip", u"OffLineSendPic",
        u"ContactPutOut", u"ContactUndoPutOut", u"SendFileMenu", u"OpenSendFileFolder", u"SendFileSet",
        u"Group_Menu_MsgAccept", u"Group_Menu_MsgNotTip", u"Group_Menu_MsgNot", u"Group_Menu_Setting",
        u"Group_Menu_VIEWINFO", u"Group_Menu_Update", u"Group_Menu_MessageSetting", u"Group_Menu_Exit"})
    (void)texts->SetStr(key, key);
  (void)texts->SetStr(u"SendC2CFailed", u"not sent: %s");
  ASSERT_EQ(BaseConfig::SetConfigData(QStringLiteral("platform"), texts.get(), 0), S_OK);
}

inline testing_ui::UiCoreOptions KindsCoreOptions() {
  testing_ui::UiCoreOptions options;
  options.extra = testing_ui::SessionFakeComponents();
  for (testing_core::CoreComponent& chat : testing_ui::ChatFakeComponents()) options.extra.push_back(std::move(chat));
  for (testing_core::CoreComponent& window : testing_ui::ChatWindowFakeComponents())
    options.extra.push_back(std::move(window));
  options.extra.push_back(
      {QStringLiteral("Faces"), CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}});
  options.objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, QStringLiteral("libCommon.so")}};
  return options;
}

class KindsFixture : public ::testing::Test {
 protected:
  KindsFixture() : ui(kSelf, KindsCoreOptions()) { testing_ui::ResetSessionState(); }
  ~KindsFixture() override {
    testing_ui::State().chatSessions->open.clear();
    testing_ui::ResetSessionState();
  }
  void SetUp() override {
    ASSERT_TRUE(ui.ready());
    UseKeysAsTexts();
    // No side bar: its pages subscribe to contact events of their own.
    testing_ui::ChatState().showSidebar = FALSE;
  }

  static ComPtr<IChatSession> Make(LONG type) {
    ComPtr<IChatSession> session;
    EXPECT_EQ(talkpane::CreateChatSession(type, session.Put()), S_OK);
    return session;
  }
  // A session of the type, initialised for its key and known to the fake router.
  static ComPtr<IChatSession> Open(LONG type, IBaseData* context = nullptr) {
    ComPtr<IChatSession> session = Make(type);
    if (!session) return {};
    EXPECT_EQ(session->Initialize(KeyOf(type), type, context), S_OK);
    testing_ui::State().chatSessions->open[{KeyOf(type), type}] = session;
    return session;
  }
  // Window event 1001 for a toolbar button.
  static HRESULT PressButton(IChatSession* session, DWORD button, bool dropDown = false) {
    ComPtr<IBaseData> data = testing_ui::NewData();
    (void)data->SetDword(kChatControlIdKey, button);
    (void)data->SetBool(kChatDropDownKey, dropDown ? TRUE : FALSE);
    return session->OnWindowEvent(kChatEventToolButton, data.get());
  }

  testing_ui::UiCore ui;
};

}  // namespace kinds_test

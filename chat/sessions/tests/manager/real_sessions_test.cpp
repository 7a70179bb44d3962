// The session manager as the core serves it, with the real chat sessions and windows over
// the user-interface fakes: a window opens once per key and takes the messages waiting for
// it, and closing it from the window itself ends its session.
#include <gtest/gtest.h>

#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "manager/chat_session_mgr.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"
#include "shared/cs_cmd.h"
#include "testing/core/linked_module.h"
#include "testing/ui/session_fake_components.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace {

constexpr DWORD kSelf = 10000;
constexpr DWORD kPeer = 20001;

testing_ui::UiCoreOptions RealManagerOptions() {
  testing_ui::UiCoreOptions options;
  options.fakeChatSessions = false;
  options.extra = testing_ui::SessionFakeComponents();
  for (testing_core::CoreComponent& chat : testing_ui::ChatFakeComponents()) options.extra.push_back(std::move(chat));
  for (testing_core::CoreComponent& window : testing_ui::ChatWindowFakeComponents())
    options.extra.push_back(std::move(window));
  options.extra.push_back({QStringLiteral("ChatSessions"),
                           talkpane::CLSID_CChatSessionMgr,
                           testing_core::kLinkedModule,
                           {uuidof<IChatSessionMgr>()}});
  options.extra.push_back(
      {QStringLiteral("ChainMgr"), CLSID_CIMMsgChainMgr, QStringLiteral("libKernel.so"), {uuidof<IIMMsgChainMgr>()}});
  options.objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, QStringLiteral("libCommon.so")}};
  return options;
}

TEST(RealSessions, AWindowOpensOncePerKeyAndClosingItEndsTheSession) {
  testing_ui::UiCore ui(kSelf, RealManagerOptions());
  ASSERT_TRUE(ui.ready());
  ui.addBuddy(kPeer);
  const auto manager = CsCmd::Service<IChatSessionMgr>();
  const auto chains = CsCmd::Service<IIMMsgChainMgr>();
  ASSERT_TRUE(manager);
  ASSERT_TRUE(chains);
  // A message waits for the window; opening it takes the message into the window's queue.
  const BStr buddy(u"buddy"), ccmsg(u"ccmsg"), key(QString::number(kPeer));
  ComPtr<IMsgChain> chain;
  ASSERT_EQ(chains->GetChain(buddy.get(), ccmsg.get(), key.get(), chain.put()), S_OK);
  ASSERT_EQ(chain->AddMsg(testing_ui::NewData().get(), nullptr), S_OK);

  ComPtr<IChatSession> session, again;
  ASSERT_EQ(manager->OpenSession(kPeer, kChatSessionBuddy, nullptr, session.put()), S_OK);
  HWND handle = nullptr;
  ASSERT_EQ(session->GetWindowHandle(&handle), S_OK);
  CWnd* window = CWnd::FromHandle(handle);
  ASSERT_TRUE(window);
  EXPECT_FALSE(SUCCEEDED(chains->FindChain(buddy.get(), ccmsg.get(), key.get(), chain.put())));
  ASSERT_EQ(manager->OpenSession(kPeer, kChatSessionBuddy, nullptr, again.put()), S_OK);
  EXPECT_EQ(again.get(), session.get());
  int count = 0;
  ASSERT_EQ(manager->GetSessionCount(&count), S_OK);
  EXPECT_EQ(count, 1);

  RECT newest{}, actual{};
  (void)manager->GetLastWindowRect(&newest);
  window->GetWindowRect(&actual);
  EXPECT_EQ((std::vector<LONG>{newest.left, newest.top, newest.right, newest.bottom}),
            (std::vector<LONG>{actual.left, actual.top, actual.right, actual.bottom}));

  (void)window->SendMessage(WM_CLOSE);
  ASSERT_EQ(manager->GetSessionCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
}

}  // namespace

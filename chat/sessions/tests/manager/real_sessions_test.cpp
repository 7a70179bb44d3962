// The session manager as the core serves it, with the real chat sessions and windows over
// the user-interface fakes: a window opens once per key and takes the messages waiting for
// it, closing it from the window itself (or from the desktop) ends its session, and a window
// its session closes while one of the window's own loops runs is freed after that loop.
#include <gtest/gtest.h>

#include <functional>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include "common/vec_sink.h"
#include "interfaces/contact_relation.h"
#include "interfaces/discuss.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "manager/chat_session_mgr.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"
#include "shared/cs_cmd.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "testing/core/linked_module.h"
#include "testing/event_loop.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/session_fake_components.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "window/chat_dlg.h"
#include "window/input_tools.h"

using namespace Qt::StringLiterals;

namespace {

constexpr DWORD kSelf = 10000;
constexpr DWORD kPeer = 20001;
constexpr DWORD kDiscussion = 70001;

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
  ASSERT_EQ(chains->GetChain(buddy.get(), ccmsg.get(), key.get(), chain.Put()), S_OK);
  ASSERT_EQ(chain->AddMsg(testing_ui::NewData().get(), nullptr), S_OK);

  ComPtr<IChatSession> session, again;
  ASSERT_EQ(manager->OpenSession(kPeer, kChatSessionBuddy, nullptr, session.Put()), S_OK);
  HWND handle = nullptr;
  ASSERT_EQ(session->GetWindowHandle(&handle), S_OK);
  CWnd* window = CWnd::FromHandle(handle);
  ASSERT_TRUE(window);
  EXPECT_FALSE(SUCCEEDED(chains->FindChain(buddy.get(), ccmsg.get(), key.get(), chain.Put())));
  ASSERT_EQ(manager->OpenSession(kPeer, kChatSessionBuddy, nullptr, again.Put()), S_OK);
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

CChatDlg* chatWindowOf(IChatSession* session) {
  HWND handle = nullptr;
  (void)session->GetWindowHandle(&handle);
  return dynamic_cast<CChatDlg*>(CWnd::FromHandle(handle));
}

int sessionCount() {
  int count = -1;
  (void)CsCmd::Service<IChatSessionMgr>()->GetSessionCount(&count);
  return count;
}

// The close query of a chat whose files still move, as the file transfer asks it: a box.
class AskingCloseQuery final : public ComObject<AskingCloseQuery, SingleThreadCount, IChatSessionEvt> {
 public:
  HRESULT OnChatSessionEvt(DWORD, int, IBaseData*) override { return S_OK; }
  HRESULT QueryCloseSession(DWORD, int, BOOL* allow) override {
    const auto homedeck = CsCmd::Service<IHomedeckMgr>();
    *allow =
        homedeck && SUCCEEDED(homedeck->ShowMessageBox(u"提示"_s, u"FILETRANS_ABORTIFCLOSE_AIOCLOSE"_s, 2, nullptr));
    return S_OK;
  }

 private:
  ~AskingCloseQuery() = default;
};

// The server ends a chat while a loop of its window runs (the discussion dissolved, the buddy
// no longer one): the window is freed only once its code after the loop has run (the address
// sanitizer watches that code) and that code learns it went; the session is gone.
TEST(RealSessions, AWindowItsSessionClosesDuringOneOfItsLoopsIsFreedAfterIt) {
  struct Case {
    const char* loop;
    LONG kind;
    std::function<void(CChatDlg&)> start;
  };
  const auto command = [](UINT id) { return [id](CChatDlg& window) { window.SendMessage(WM_COMMAND, id, 0); }; };
  const Case cases[] = {
      {"the Escape question", kChatSessionDiscussion,
       [](CChatDlg& window) {
         QTextEdit* input = window.InputBox()->GetTextEdit();
         input->setPlainText(u"draft"_s);
         QTest::keyClick(input, Qt::Key_Escape);
       }},
      {"the close query's box", kChatSessionBuddy, [](CChatDlg& window) { window.SendMessage(WM_CLOSE); }},
      {"the font dialog", kChatSessionDiscussion, command(talkpane::kQuickFont)},
      {"the picture dialog", kChatSessionBuddy, command(talkpane::kQuickPicture)},
      {"the screen capture", kChatSessionDiscussion, command(talkpane::kQuickCapture)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    testing_ui::UiCore ui(kSelf, RealManagerOptions());
    ASSERT_TRUE(ui.ready());
    ui.addBuddy(kPeer);
    testing_ui::State().discussions[kDiscussion].name = u"Tea break"_s;
    const auto query = AskingCloseQuery::Make();
    (void)CsCmd::RegisterExtension(uuidof<IChatSessionEvt>(), nullptr, query.get());
    const DWORD key = c.kind == kChatSessionDiscussion ? kDiscussion : kPeer;
    ComPtr<IChatSession> session;
    ASSERT_EQ(CsCmd::Service<IChatSessionMgr>()->OpenSession(key, c.kind, nullptr, session.Put()), S_OK);
    CChatDlg* window = chatWindowOf(session.get());
    ASSERT_NE(window, nullptr);
    const HWND handle = window->GetSafeHwnd();

    bool closed = false;
    const auto closeByServer = [&] {
      if (std::exchange(closed, true)) return;
      if (c.kind == kChatSessionDiscussion)
        for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>())
          (void)sink->OnDiscussEvent(DiscussEvent::kRemoved, kDiscussion, nullptr);
      else
        for (IContactRelationEvt* sink : CVecSink<IContactRelationEvt>()) (void)sink->OnRelationChanged(kPeer, 1, 0);
    };
    testing_ui::FakeDialogs dialogs;
    dialogs.whileOpen = closeByServer;
    testing_ui::State().homedeck->onCall = [&](const auto&) { closeByServer(); };
    testing_ui::ChatState().whileCapturing = closeByServer;
    c.start(*window);
    EXPECT_TRUE(closed);
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    EXPECT_EQ(sessionCount(), 0);
    testing_ui::State().homedeck->onCall = nullptr;
    (void)CsCmd::UnregisterExtension(uuidof<IChatSessionEvt>(), query.get());
  }
}

// A chat closed from the desktop (the window manager's close, as Alt+F4 asks for it) ends its
// session like the window's own close button, so the chat opens again.
TEST(RealSessions, AChatClosedFromTheDesktopOpensAgain) {
  testing_ui::UiCore ui(kSelf, RealManagerOptions());
  ASSERT_TRUE(ui.ready());
  ui.addBuddy(kPeer);
  const auto manager = CsCmd::Service<IChatSessionMgr>();
  ComPtr<IChatSession> session;
  ASSERT_EQ(manager->OpenSession(kPeer, kChatSessionBuddy, nullptr, session.Put()), S_OK);
  CChatDlg* window = chatWindowOf(session.get());
  ASSERT_NE(window, nullptr);
  QWindow* desktopSide = window->Widget()->windowHandle();
  ASSERT_NE(desktopSide, nullptr);
  const HWND handle = window->GetSafeHwnd();
  // The close the window manager asks for reaches the window system's window as this event.
  QCloseEvent close;
  QCoreApplication::sendEvent(desktopSide, &close);
  ASSERT_TRUE(testing_support::runUntil([&] { return CWnd::FromHandle(handle) == nullptr; }));
  EXPECT_EQ(sessionCount(), 0);

  ComPtr<IChatSession> again;
  ASSERT_EQ(manager->OpenSession(kPeer, kChatSessionBuddy, nullptr, again.Put()), S_OK);
  CChatDlg* reopened = chatWindowOf(again.get());
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(reopened->IsWindowVisible());
}

}  // namespace

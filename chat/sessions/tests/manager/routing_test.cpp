// Incoming items: the behaviour answers while a window is open, and the items that leave
// Kernel's message chains, which re-enter the manager while a chain delivers.
#include "interfaces/data_route.h"
#include "manager_fixture.h"

using namespace Qt::StringLiterals;

namespace manager_test {
namespace {

// The sound question must stay first, because the test below recognises it by its position. The
// dispose question must appear just once, because a found session is expected to gain exactly one
// action per row.
constexpr const char16_t* kBehaviors[] = {u"bMsgBehavior_PlaySound", u"bMsgBehavior_ShowTip", u"bMsgBehavior_Dispose",
                                          u"bMsgBehavior_AddTray"};

// All rows share one manager and its sessions stay open, so several rows ask about the same open
// window of 10002.
TEST_F(ManagerTest, BehaviourIsAnsweredOnlyForAnOpenWindowOfTheItemsSession) {
  struct Row {
    const char16_t* mainType;
    const char16_t* subType;
    const char16_t* key;
    Key open;        // the session open while the item arrives
    bool found;      // the item's session is that one
    BOOL playSound;  // when found
  };
  // The found rows pair each subtype with its session type, and 3000000000 lies above the signed
  // 32-bit limit of 2147483647, so the key must be read as unsigned. The other rows miss for one
  // reason each: a subtype or main type that belongs to no chat, another number (10009 against
  // 10008), or the same number under another type.
  const Row rows[] = {
      {u"buddy", u"ccmsg", u"10002", {10002, kChatSessionBuddy}, true, FALSE},
      {u"buddy", u"tempmsg", u"10003", {10003, kChatSessionTemp}, true, FALSE},
      {u"group", u"groupmsg", u"50001", {50001, kChatSessionGroup}, true, TRUE},
      {u"discuss", u"discussmsg", u"70001", {70001, kChatSessionDiscussion}, true, TRUE},
      {u"buddy", u"ccmsg", u"3000000000", {3000000000u, kChatSessionBuddy}, true, FALSE},
      {u"buddy", u"sysmsg", u"10002", {10002, kChatSessionBuddy}, false, FALSE},
      {u"system", u"imsysmsg", u"10002", {10002, kChatSessionBuddy}, false, FALSE},
      {u"buddy", u"ccmsg", u"10009", {10008, kChatSessionBuddy}, false, FALSE},
      {u"group", u"groupmsg", u"10002", {10002, kChatSessionBuddy}, false, FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(QString::fromUtf16(row.mainType).toStdString() + "/" + QString::fromUtf16(row.key).toStdString());
    FakeChatSession* open = session(row.open.first, row.open.second);
    if (!open) open = openQuietly(row.open.first, row.open.second);
    ASSERT_TRUE(open);
    // A session reused from an earlier row already holds actions, so only the growth during this
    // row is compared.
    const std::size_t before = open->actions.size();
    for (const char16_t* behavior : kBehaviors) {
      // Neither TRUE nor FALSE, so a query that returns S_OK without writing an answer fails the
      // comparison.
      BOOL value = -1;
      ASSERT_EQ(m_manager->QueryMsgBehavior(row.mainType, row.subType, row.key, behavior, &value, item(9).get()), S_OK);
      // Compares pointers, not text, which works because behavior is taken from this very array.
      const bool sound = behavior == kBehaviors[0];
      // Without a matching session all four answers are FALSE. With one, the sound answer follows
      // the row and the other three are TRUE.
      EXPECT_EQ(value, !row.found ? FALSE : sound ? row.playSound : TRUE) << QString::fromUtf16(behavior).toStdString();
    }
    // Only the dispose question hands the item to the window.
    EXPECT_EQ(open->actions.size() - before, row.found ? 1u : 0u);
  }
}

TEST_F(ManagerTest, BuddyItemsOpenTheirWindowInOrderAndNoOtherChainDelivers) {
  queue(u"buddy"_s, u"ccmsg"_s, u"10002"_s, {item(1), item(2)});
  // A group with the same number as the buddy; its item would show up in the wrong window if the
  // manager matched chains by number alone.
  queue(u"group"_s, u"groupmsg"_s, u"10002"_s, {item(3)});
  takeAll(u"buddy"_s, u"ccmsg"_s, u"10002"_s);

  FakeChatSession* opened = session(10002, kChatSessionBuddy);
  ASSERT_TRUE(opened);
  EXPECT_EQ(seqsOf(*opened), (std::vector<DWORD>{1, 2}));
  // Both start as the opposite of what is expected, so the reads must really change them.
  BOOL dispose = TRUE, query = FALSE;
  ASSERT_TRUE(opened->initContext);
  EXPECT_EQ(opened->initContext->GetBool(u"bDisposeAllMsg", &dispose), S_OK);
  EXPECT_EQ(opened->initContext->GetBool(u"bNeedQueryContext", &query), S_OK);
  EXPECT_EQ(dispose, FALSE);
  EXPECT_EQ(query, TRUE);
  EXPECT_TRUE(chainWaits(u"group"_s, u"groupmsg"_s, u"10002"_s));
}

TEST_F(ManagerTest, TemporaryItemsBringTheOneToOneChainOfTheUinAlong) {
  // The details of a temporary chat lie in the nested iMsgData, not on the item itself. The
  // manager has to carry them into the context with which it opens the window, where they are read
  // back below.
  auto temp = item(1);
  ComPtr<IBaseData> data;
  ASSERT_EQ(temp->CreateData(u"iMsgData", data.Put()), S_OK);
  (void)data->SetDword(u"dwToUin", 10001);
  (void)data->SetDword(u"dwRootUin", 900);
  (void)data->SetByte(u"cSessionType", 5);
  queue(u"buddy"_s, u"tempmsg"_s, u"10003"_s, {temp});
  queue(u"buddy"_s, u"ccmsg"_s, u"10003"_s, {item(2)});
  queue(u"buddy"_s, u"sysmsg"_s, u"10004"_s, {item(3)});
  // Only the temporary chain is taken, yet the ccmsg chain of 10003 must be delivered as well,
  // into a buddy session of its own.
  takeAll(u"buddy"_s, u"tempmsg"_s, u"10003"_s);

  FakeChatSession* tempSession = session(10003, kChatSessionTemp);
  FakeChatSession* buddySession = session(10003, kChatSessionBuddy);
  ASSERT_TRUE(tempSession);
  ASSERT_TRUE(buddySession);
  EXPECT_EQ(seqsOf(*tempSession), std::vector<DWORD>{1});
  EXPECT_EQ(seqsOf(*buddySession), std::vector<DWORD>{2});
  DWORD toUin = 0, rootUin = 0;
  BYTE sessionType = 0;
  EXPECT_EQ(tempSession->initContext->GetDword(u"dwToUin", &toUin), S_OK);
  EXPECT_EQ(tempSession->initContext->GetDword(u"dwRootUin", &rootUin), S_OK);
  EXPECT_EQ(tempSession->initContext->GetByte(u"cSessionType", &sessionType), S_OK);
  EXPECT_EQ(std::tuple(toUin, rootUin, sessionType), std::tuple(10001u, 900u, BYTE(5)));

  // A buddy item of another subtype opens nothing.
  takeAll(u"buddy"_s, u"sysmsg"_s, u"10004"_s);
  // The order shows that the temporary session was made before the buddy one, and the missing
  // third entry that 10004 got no session.
  EXPECT_EQ(madeTypes(), (std::vector<LONG>{kChatSessionTemp, kChatSessionBuddy}));
}

TEST_F(ManagerTest, OpeningAGroupOrDiscussionDeliversItsChainUnlessItsReceiveTypeIsTwo) {
  struct Row {
    const char16_t* mainType;
    const char16_t* subType;
    LONG type;
    DWORD recvType;
    bool delivers;
  };
  // Types 0 and 1 deliver and 2 holds back, for a group and a discussion alike.
  const Row rows[] = {
      {u"group", u"groupmsg", kChatSessionGroup, 0, true},
      {u"group", u"groupmsg", kChatSessionGroup, 2, false},
      {u"discuss", u"discussmsg", kChatSessionDiscussion, 1, true},
      {u"discuss", u"discussmsg", kChatSessionDiscussion, 2, false},
  };
  // Each row gets a new number, 60001 to 60004, so no open session or leftover chain from one row
  // affects the next.
  DWORD id = 60000;
  for (const Row& row : rows) {
    SCOPED_TRACE(QString::fromUtf16(row.mainType).toStdString() + " " + std::to_string(row.recvType));
    m_groupRecvType = BYTE(row.recvType);
    m_discussRecvType = row.recvType;
    const QString key = QString::number(++id);
    queue(QString::fromUtf16(row.mainType), QString::fromUtf16(row.subType), key, {item(1), item(2)});
    ComPtr<IChatSession> opened;
    // A null context does not hold items back, so where nothing arrives the receive type alone is
    // the reason.
    ASSERT_EQ(m_manager->OpenSession(id, row.type, nullptr, opened.Put()), S_OK);
    EXPECT_EQ(seqsOf(*static_cast<FakeChatSession*>(opened.get())),
              (row.delivers ? std::vector<DWORD>{1, 2} : std::vector<DWORD>{}));
    // Items held back must remain in their chain, while a delivered chain can no longer be found.
    EXPECT_EQ(chainWaits(QString::fromUtf16(row.mainType), QString::fromUtf16(row.subType), key), !row.delivers);
  }
}

TEST_F(ManagerTest, OpeningDeliversPendingItemsUnlessTheContextSaysNot) {
  // Missing is a context that lacks the flag. It counts like no context at all: only an explicit
  // FALSE stops delivery.
  enum class Context { None, One, Missing, Zero };
  const std::pair<Context, bool> rows[] = {
      {Context::None, true}, {Context::One, true}, {Context::Missing, true}, {Context::Zero, false}};
  DWORD id = 20000;
  for (const auto& [given, delivers] : rows) {
    SCOPED_TRACE(int(given));
    const QString key = QString::number(++id);
    queue(u"buddy"_s, u"ccmsg"_s, key, {item(7)});
    ComPtr<IBaseData> context;
    if (given != Context::None) context = NewData();
    if (given == Context::One) (void)context->SetBool(u"bDisposeAllMsg", TRUE);
    if (given == Context::Zero) (void)context->SetBool(u"bDisposeAllMsg", FALSE);
    ComPtr<IChatSession> opened;
    ASSERT_EQ(m_manager->OpenSession(id, kChatSessionBuddy, context.get(), opened.Put()), S_OK);
    EXPECT_EQ(seqsOf(*static_cast<FakeChatSession*>(opened.get())),
              (delivers ? std::vector<DWORD>{7} : std::vector<DWORD>{}));
    EXPECT_EQ(chainWaits(u"buddy"_s, u"ccmsg"_s, key), !delivers);
  }
}

// The items have left their chain when the temporary window cannot open (offline): they are
// kept and shown when that window opens.
TEST_F(ManagerTest, ItemsOfAFailedOpeningReachTheSessionWhenItNextOpens) {
  // Must be set before the chain is taken, because the opening is attempted during that call.
  m_online = false;
  std::vector<ComPtr<IBaseData>> items;
  for (const DWORD seq : {1u, 2u}) {
    auto temp = item(seq);
    ComPtr<IBaseData> data;
    ASSERT_EQ(temp->CreateData(u"iMsgData", data.Put()), S_OK);
    (void)data->SetDword(u"dwToUin", 10001);
    items.push_back(temp);
  }
  queue(u"buddy"_s, u"tempmsg"_s, u"10005"_s, items);
  // The helper also asserts that TakeAll succeeds, so a window that fails to open does not make
  // the delivery itself fail.
  takeAll(u"buddy"_s, u"tempmsg"_s, u"10005"_s);
  EXPECT_EQ(session(10005, kChatSessionTemp), nullptr);
  // The chain is gone although no session exists, so from here on the items survive only if the
  // manager keeps them.
  EXPECT_FALSE(chainWaits(u"buddy"_s, u"tempmsg"_s, u"10005"_s));

  m_online = true;
  ComPtr<IChatSession> opened;
  ASSERT_EQ(m_manager->OpenSession(10005, kChatSessionTemp, nullptr, opened.Put()), S_OK);
  auto* tempSession = static_cast<FakeChatSession*>(opened.get());
  // Both kept items arrive, in the order in which they were queued.
  EXPECT_EQ(seqsOf(*tempSession), (std::vector<DWORD>{1, 2}));
  // Handed over once.
  ASSERT_EQ(m_manager->RemoveSession(10005, kChatSessionTemp), S_OK);
  ASSERT_EQ(m_manager->OpenSession(10005, kChatSessionTemp, nullptr, opened.Put()), S_OK);
  EXPECT_TRUE(static_cast<FakeChatSession*>(opened.get())->actions.empty());
}

TEST_F(ManagerTest, ABuddyWhoStopsBeingOneLosesTheWindowAndWaitingItemsReopenIt) {
  // Queuing alone delivers nothing, so item 4 stays in its chain beside the open window until the
  // relation changes.
  FakeChatSession* before = openQuietly(10006, kChatSessionBuddy);
  queue(u"buddy"_s, u"ccmsg"_s, u"10006"_s, {item(4)});

  m_manager->OnContactRelationChanged(10006, 2, 3);  // never a buddy: nothing happens
  // The old and the new relation are both 1, so the buddy remains one and the window must stay.
  m_manager->OnContactRelationChanged(10006, 1, 1);
  EXPECT_EQ(before->closes, 0);

  // Going from 1 to another value closes the old session first; the chain that still waits then
  // opens a fresh one.
  m_manager->OnContactRelationChanged(10006, 1, 3);
  EXPECT_EQ(before->closes, 1);
  FakeChatSession* after = session(10006, kChatSessionBuddy);
  ASSERT_TRUE(after);
  // The fixture still holds the closed fake, so its address cannot have been reused and differing
  // pointers really mean a new session.
  EXPECT_NE(after, before);
  EXPECT_EQ(seqsOf(*after), std::vector<DWORD>{4});
  EXPECT_FALSE(chainWaits(u"buddy"_s, u"ccmsg"_s, u"10006"_s));
}

// The route receiver the manager hands out asks the manager while it runs, and the chains
// reach it only then.
TEST_F(ManagerTest, RoutedItemsReachTheOpenWindowOnlyWhileTheManagerRuns) {
  FakeChatSession* open = openQuietly(10002, kChatSessionBuddy);
  ComPtr<IUnknown> provider;
  ASSERT_EQ(m_manager->GetExtension(uuidof<IIMDataRouteReceiver>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  ComPtr<IIMDataRouteReceiver> receiver;
  ASSERT_EQ(provider.As(receiver), S_OK);
  // Builds a new item and an empty answer each time, so nothing found in an answer can stem from
  // an earlier call.
  const auto route = [&] {
    auto routed = item(5);
    (void)routed->SetStr(u"key", u"10002");
    (void)routed->SetStr(u"subtype", u"ccmsg");
    auto answer = NewData();
    (void)receiver->OnRouteData(u"buddy", routed.get(), answer.get());
    return answer;
  };
  const auto answer = route();
  // The starting value differs from the expected TRUE, so the receiver must have set the flag.
  BOOL disposed = FALSE, sound = TRUE;
  EXPECT_EQ(answer->GetBool(u"bMsgBehavior_Dispose", &disposed), S_OK);
  EXPECT_EQ(disposed, TRUE);
  EXPECT_NE(answer->GetBool(u"bMsgBehavior_PlaySound", &sound), S_OK);  // never set
  EXPECT_EQ(seqsOf(*open), std::vector<DWORD>{5});

  // The receiver is still held by the test, so it outlives the stop and must then leave the answer
  // empty.
  ASSERT_EQ(m_manager->OnStop(), S_OK);
  const auto unanswered = route();
  EXPECT_NE(unanswered->GetBool(u"bMsgBehavior_Dispose", &disposed), S_OK);
  queue(u"group"_s, u"groupmsg"_s, u"50001"_s, {item(6)});
  // The chain can still be taken after the stop, but nobody opens a session for its item.
  takeAll(u"group"_s, u"groupmsg"_s, u"50001"_s);
  EXPECT_EQ(session(50001, kChatSessionGroup), nullptr);
  // Item 5 dates from before the stop; neither the second routed item nor the group's item was
  // added.
  EXPECT_EQ(seqsOf(*open), std::vector<DWORD>{5});
}

}  // namespace
}  // namespace manager_test

// The session table: opening, raising, finding and removing sessions, the opening order
// behind the newest window's rectangle, the extensions the manager hands out, and the
// stock codes of a text.
#include <QWidget>

#include "interfaces/data_route.h"
#include "interfaces/sessions.h"
#include "manager_fixture.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"

using namespace Qt::StringLiterals;

namespace manager_test {
namespace {

// Gives a null window for a null session, so a failed opening shows up in an assertion and not in
// a dereference.
CWnd* windowOf(FakeChatSession* session) { return session ? CWnd::FromHandle(session->window) : nullptr; }

TEST_F(ManagerTest, OpeningAKeyTwiceRaisesTheSameSession) {
  ComPtr<IChatSession> first, again;
  ASSERT_EQ(m_manager->OpenSession(10002, kChatSessionBuddy, nullptr, first.Put()), S_OK);
  auto* opened = static_cast<FakeChatSession*>(first.get());
  CWnd* window = windowOf(opened);
  ASSERT_TRUE(window);
  // Minimising first gives the next opening something to undo: a window that was merely left alone
  // would still be iconic below.
  window->Widget()->showMinimized();

  ASSERT_EQ(m_manager->OpenSession(10002, kChatSessionBuddy, nullptr, again.Put()), S_OK);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_FALSE(window->IsIconic());
  // The opposite case: raising may restore a minimised window, but it must not shrink a maximised
  // one back to its normal size.
  window->Widget()->showMaximized();
  ASSERT_EQ(m_manager->OpenSession(10002, kChatSessionBuddy, nullptr, again.Put()), S_OK);
  EXPECT_TRUE(window->IsZoomed());

  int count = 0;
  ASSERT_EQ(m_manager->GetSessionCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  // One entry after three openings: the second and third calls found the session by its key and
  // made none.
  EXPECT_EQ(madeTypes(), std::vector<LONG>{kChatSessionBuddy});
}

TEST_F(ManagerTest, SessionsAreMadeByTypeAndTheTemporaryOneOnlyOnline) {
  struct Row {
    LONG type;
    bool online;
    HRESULT answer;
  };
  // Type 7 is refused although m_online is true, so that refusal comes from the type alone, while
  // kChatSessionTemp appears with both states and changes its answer.
  const Row rows[] = {{kChatSessionBuddy, false, S_OK},      {kChatSessionGroup, false, S_OK},
                      {kChatSessionDiscussion, false, S_OK}, {kChatSessionTemp, false, E_FAIL},
                      {kChatSessionTemp, true, S_OK},        {7, true, E_FAIL}};
  // Raised before each opening, so the rows use 101 to 106 and no row can be answered with the
  // session of an earlier one.
  DWORD id = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    m_online = row.online;
    ComPtr<IChatSession> opened;
    EXPECT_EQ(m_manager->OpenSession(++id, row.type, nullptr, opened.Put()), row.answer);
    EXPECT_EQ(opened != nullptr, row.answer == S_OK);
    // A refused opening must give nothing through the fixture's look-up either, not just through
    // the out pointer.
    EXPECT_EQ(session(id, row.type) != nullptr, row.answer == S_OK);
  }
}

TEST_F(ManagerTest, FindAndRemoveGoByKeyAndCloseTheWindow) {
  ComPtr<IChatSession> found;
  // A null out pointer has its own code, E_INVALIDARG, so callers can tell it from the E_FAIL of a
  // key that is not there.
  EXPECT_EQ(m_manager->OpenSession(1, 0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_manager->FindSession(1, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_manager->GetSessionCount(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_manager->FindSession(50001, kChatSessionGroup, found.Put()), E_FAIL);
  EXPECT_FALSE(found);

  FakeChatSession* group = openQuietly(50001, kChatSessionGroup);
  ASSERT_TRUE(group);
  // The same number as another kind is another key.
  EXPECT_EQ(m_manager->FindSession(50001, kChatSessionBuddy, found.Put()), E_FAIL);
  // Removing a missing key answers E_NOTFOUND where finding one answers E_FAIL; the group's
  // session, which shares the number, must stay open.
  EXPECT_EQ(m_manager->RemoveSession(50001, kChatSessionBuddy), E_NOTFOUND);
  EXPECT_EQ(group->closes, 0);

  ASSERT_EQ(m_manager->RemoveSession(50001, kChatSessionGroup), S_OK);
  EXPECT_EQ(group->closes, 1);
  EXPECT_EQ(m_manager->FindSession(50001, kChatSessionGroup, found.Put()), E_FAIL);
  // Starts at -1 so that the zero expected below must have been written by the call.
  int count = -1;
  ASSERT_EQ(m_manager->GetSessionCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// A key whose window could not be made does not count as the newest window.
TEST_F(ManagerTest, NewestWindowRectangleSkipsFailedOpeningsAndMustLieOnTheScreen) {
  RECT rect{};
  EXPECT_EQ(m_manager->GetLastWindowRect(&rect), E_FAIL);

  FakeChatSession* first = openQuietly(10002, kChatSessionBuddy);
  // The refused opening is placed between two good ones on purpose: 10003 comes after 10002, and
  // must be passed over once 10004 is gone.
  m_online = false;
  ComPtr<IChatSession> refused;
  ASSERT_EQ(m_manager->OpenSession(10003, kChatSessionTemp, nullptr, refused.Put()), E_FAIL);
  FakeChatSession* newest = openQuietly(10004, kChatSessionBuddy);
  windowOf(first)->MoveWindow(RECT{10, 10, 110, 110});
  windowOf(newest)->MoveWindow(RECT{40, 50, 240, 250});

  ASSERT_EQ(m_manager->GetLastWindowRect(&rect), S_OK);
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{40, 50, 240, 250}));

  // The window is 200 wide with 50 of it on the screen and 150 beyond the right edge; lying partly
  // on the screen is not enough.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  windowOf(newest)->MoveWindow(RECT{screenWidth - 50, 50, screenWidth + 150, 250});
  EXPECT_EQ(m_manager->GetLastWindowRect(&rect), E_FAIL);

  // Closing the newest makes the one before it the newest.
  ASSERT_EQ(m_manager->RemoveSession(10004, kChatSessionBuddy), S_OK);
  ASSERT_EQ(m_manager->GetLastWindowRect(&rect), S_OK);
  // 10 is the left edge given to 10002, so the search went back past the refused 10003 and did not
  // stop there with a failure.
  EXPECT_EQ(rect.left, 10);
}

TEST_F(ManagerTest, ExtensionsAreTheRouteReceiverAndTheTemporarySessionSink) {
  ComPtr<IUnknown> provider;
  ASSERT_EQ(m_manager->GetExtension(uuidof<IIMDataRouteReceiver>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  ComPtr<IIMDataRouteReceiver> receiver;
  // The extension arrives as a plain IUnknown, so the test asks it for the interface it was
  // requested under.
  EXPECT_EQ(provider.As(receiver), S_OK);

  ASSERT_EQ(m_manager->GetExtension(uuidof<ITempMsgExtension>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  ComPtr<ITempMsgExtension> temp;
  ASSERT_EQ(provider.As(temp), S_OK);
  // The sink has to accept a message whose two pointers are null.
  EXPECT_EQ(temp->OnTempMsg(1, 2, nullptr, nullptr), S_OK);

  // The provider held the sink from the step before; after a request for an interface that is no
  // extension it must be empty, not stale.
  EXPECT_EQ(m_manager->GetExtension(uuidof<IChatSessionMgr>(), GUID_NULL, nullptr, provider.Put()), E_FAIL);
  EXPECT_FALSE(provider);
}

TEST(StockCodes, OnlyRunsOfExactlySixAsciiDigitsThatTheLookUpKnows) {
  const talkpane::StockLookUp known = [](const QString& code) -> std::optional<DWORD> {
    if (code == u"600000"_s) return 1;
    if (code == u"000001"_s) return 2;
    return std::nullopt;
  };
  struct Row {
    QString text;
    std::vector<std::pair<DWORD, QString>> hits;  // position, code
  };
  // A run counts as a whole: 6000001 begins and 1600000 ends with the known 600000, yet both have
  // seven digits and give nothing. Positions count characters from zero, so the second code after
  // "600000 " is at 7. The escaped row holds full-width digits, which Unicode classes as digits
  // but which are not ASCII, and 123456 has the right shape but is unknown to the look-up.
  const Row rows[] = {
      {u"a600000b"_s, {{1, u"600000"_s}}},
      {u"6000001"_s, {}},
      {u"1600000"_s, {}},
      {u"600000 000001"_s, {{0, u"600000"_s}, {7, u"000001"_s}}},
      {u"\uFF16\uFF10\uFF10\uFF10\uFF10\uFF10"_s, {}},
      {u"123456"_s, {}},
      {u"x60000"_s, {}},
      {u""_s, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    std::vector<std::pair<DWORD, QString>> hits;
    // The index of a hit is left out of the comparison here; the next test checks it through the
    // manager.
    for (const auto& hit : talkpane::FindStockCodes(row.text, known)) hits.emplace_back(hit.position, hit.code);
    EXPECT_EQ(hits, row.hits);
  }
}

TEST_F(ManagerTest, ParsedStockCodesCarryPositionCodeAndIndex) {
  ComPtr<IBaseArray> codes;
  ASSERT_EQ(m_manager->ParseStockCodes(BStr(u"buy 000001!"_s).get(), codes.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(codes->GetCount(&count), S_OK);
  ASSERT_EQ(count, 1u);
  ComPtr<IBaseData> entry;
  ASSERT_EQ(codes->GetData(0, entry.Put()), S_OK);
  DWORD position = 0, index = 0;
  QString code;
  EXPECT_EQ(entry->GetDword(u"dwStockPos", &position), S_OK);
  EXPECT_TRUE(BaseData::GetStr(entry.get(), u"bsStockCode", code));
  EXPECT_EQ(entry->GetDword(u"dwStockIndex", &index), S_OK);
  // The four characters of "buy " come first, so the code starts at 4.
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(code, u"000001"_s);
  EXPECT_EQ(index, 2u);
}

}  // namespace
}  // namespace manager_test

// What the four sessions share: their type check, the key, the close query and the forwarders
// through which events reach them.
#include <optional>
#include <utility>
#include <vector>

#include "common/vec_sink.h"
#include "interfaces/contact_info.h"
#include "kinds_fixture.h"
#include "shared/cs_cmd.h"
#include "testing/ui/session_fakes.h"

namespace kinds_test {
namespace {

using testing_ui::State;

// A session-event sink that answers the close question as told and records what it hears.
class CloseVoter final : public ComObject<CloseVoter, SingleThreadCount, IChatSessionEvt> {
 public:
  // The answer is fixed for the life of the sink; each case makes new voters, so their counters
  // start at zero.
  explicit CloseVoter(BOOL answer) : m_answer(answer) {}
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData*) override {
    events.emplace_back(key, event);
    return S_OK;
  }
  // A refusal writes FALSE and a consent writes nothing, so the value the caller put into allow
  // stands unless some sink objects.
  HRESULT QueryCloseSession(DWORD, int reserved, BOOL* allow) override {
    ++questions;
    reservedSeen = reserved;
    if (!m_answer) *allow = FALSE;
    return S_OK;
  }
  std::vector<std::pair<DWORD, int>> events;
  int questions = 0;
  // Starts at -1 so that a later 0 shows the value came from a call.
  int reservedSeen = -1;

 private:
  // Private, so the object cannot live on the stack and goes away through its reference count.
  ~CloseVoter() = default;
  BOOL m_answer;
};

using SessionFamily = KindsFixture;

TEST_F(SessionFamily, EachKindTakesOnlyItsOwnTypeAndLeavesKeyAndWindowUnset) {
  for (const LONG kind : kAllTypes) {
    SCOPED_TRACE(KindName(kind));
    const ComPtr<IChatSession> session = Make(kind);
    ASSERT_TRUE(session);
    for (const LONG other : kAllTypes) {
      if (other == kind) continue;
      // Tried on one session in turn with each foreign type; the checks after the loop then show
      // that the refused attempts left no key, type or window behind.
      EXPECT_EQ(session->Initialize(KeyOf(other), other, nullptr), E_INVALIDARG);
    }
    // These start values, like the window handle 1 below, differ from the expected ones, so a
    // getter that wrote nothing would fail the test.
    DWORD key = 99;
    int type = 99;
    ASSERT_EQ(session->GetKey(&key, &type), S_OK);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(type, -1);
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(session->GetWindowHandle(&window), S_OK);
    EXPECT_EQ(window, nullptr);
  }
}

TEST_F(SessionFamily, GetKeyWithANullPointerWritesNothing) {
  const ComPtr<IChatSession> session = Open(kChatSessionBuddy);
  DWORD key = 7;
  int type = 7;
  EXPECT_EQ(session->GetKey(nullptr, &type), E_INVALIDARG);
  EXPECT_EQ(session->GetKey(&key, nullptr), E_INVALIDARG);
  // Both calls had one usable pointer, and neither may be written: the 7s must survive until the
  // call with two valid pointers replaces them.
  EXPECT_EQ(key, 7u);
  EXPECT_EQ(type, 7);
  ASSERT_EQ(session->GetKey(&key, &type), S_OK);
  EXPECT_EQ(key, kPeer);
  EXPECT_EQ(type, kChatSessionBuddy);
}

TEST_F(SessionFamily, MakingAnUnknownTypeFails) {
  ComPtr<IChatSession> session;
  // The caller's pointer must stay empty after the failure, which the next line checks.
  EXPECT_EQ(talkpane::CreateChatSession(4, session.Put()), E_FAIL);
  EXPECT_FALSE(session);
  EXPECT_EQ(talkpane::CreateChatSession(-1, session.Put()), E_FAIL);
}

// A right click on the header (code 3) opens the information of the session's key: the
// contact's (a buddy's in mode 1) or the group's options.
TEST_F(SessionFamily, PressingTheHeaderNameOpensTheInformationOfTheKey) {
  struct Case {
    LONG kind;
    QString call;
    QStringList args;
  };
  // Buddy and temporary chat open the same window for the same contact and differ in the last
  // argument, "1" against "0". The group passes its own number in second place.
  const Case cases[] = {
      {kChatSessionBuddy, QStringLiteral("ShowContactInfo"), {QStringLiteral("20001"), QStringLiteral("1")}},
      {kChatSessionTemp, QStringLiteral("ShowContactInfo"), {QStringLiteral("20001"), QStringLiteral("0")}},
      {kChatSessionGroup,
       QStringLiteral("ShowGroupOption"),
       {QStringLiteral("0"), QStringLiteral("50001"), QStringLiteral("0"), QString(), QString(), QStringLiteral("0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    // The calls pile up in the shared fake, so each case has to start from an empty list.
    State().homedeck->calls.clear();
    State().chatSessions->open.clear();
    const ComPtr<IChatSession> session = Open(c.kind, testing_ui::NewData().get());
    ComPtr<IBaseData> data = testing_ui::NewData();
    (void)data->SetByte(kChatMouseEventKey, 3);  // pressed on the name
    EXPECT_EQ(session->OnWindowEvent(kChatEventHeaderMouse, data.get()), S_OK);
    // A list with one entry, so a second call with the same arguments would fail as well.
    EXPECT_EQ(State().homedeck->argsOf(c.call), std::vector<QStringList>{c.args});
  }
}

TEST_F(SessionFamily, CloseQueryAsksTheSinksOnlyForOneToOneKinds) {
  struct Case {
    LONG kind;
    DWORD eventId;
    std::vector<BOOL> votes;
    std::optional<BOOL> answer;  // none: the data object is left as the window set it
    // Has one entry per vote, in the order the sinks are registered; the loop at the end indexes
    // it by voter.
    std::vector<int> questions;  // per sink
  };
  // The first refusal ends the round: votes {FALSE, TRUE} give the counts {1, 0}, while {TRUE,
  // FALSE} ask both. Discussions and groups answer TRUE without asking. Event ids 2 and 0 neither
  // ask nor write an answer.
  const Case cases[] = {
      {kChatSessionBuddy, 1, {}, TRUE, {}},
      {kChatSessionBuddy, 1, {TRUE, TRUE}, TRUE, {1, 1}},
      {kChatSessionBuddy, 1, {FALSE, TRUE}, FALSE, {1, 0}},
      {kChatSessionBuddy, 1, {TRUE, FALSE}, FALSE, {1, 1}},
      {kChatSessionTemp, 1, {FALSE}, FALSE, {1}},
      {kChatSessionDiscussion, 1, {FALSE}, TRUE, {0}},
      {kChatSessionGroup, 1, {FALSE}, TRUE, {0}},
      {kChatSessionBuddy, 2, {TRUE}, std::nullopt, {0}},
      {kChatSessionGroup, 0, {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << KindName(c.kind) << " event id " << c.eventId << ", " << c.votes.size()
                                      << " sinks");
    // Keeps the voters alive past the query, so their counters can be read and the same pointers
    // can be unregistered.
    std::vector<ComPtr<CloseVoter>> voters;
    for (const BOOL vote : c.votes) {
      voters.push_back(CloseVoter::Make(vote));
      ui.core().registerExtension(uuidof<IChatSessionEvt>(), static_cast<IChatSessionEvt*>(voters.back().get()));
    }
    // Made but not initialized: the close query has to work without a key or a window.
    const ComPtr<IChatSession> session = Make(c.kind);
    ComPtr<IBaseData> data = testing_ui::NewData();
    (void)data->SetDword(kChatEventIdKey, c.eventId);
    (void)data->SetBool(kChatCancelCloseKey, FALSE);  // what a query here would not write
    EXPECT_EQ(session->OnWindowEvent(kChatEventCloseQuery, data.get()), S_OK);
    BOOL answer = 0;
    ASSERT_EQ(data->GetBool(kChatCancelCloseKey, &answer), S_OK);
    // The preset FALSE makes a TRUE answer proof of a write. For a refusal the value alone proves
    // nothing, and the question counts below tell it from an untouched object.
    EXPECT_EQ(answer, c.answer.value_or(FALSE));
    for (std::size_t i = 0; i < voters.size(); ++i) {
      EXPECT_EQ(voters[i]->questions, c.questions[i]) << "sink " << i;
      // A sink that was not asked still holds -1, so the value is compared just for those that
      // were.
      if (voters[i]->questions) {
        EXPECT_EQ(voters[i]->reservedSeen, 0);
      }
    }
    // Unregistered after each case; otherwise the next case would also ask these voters, and a
    // FALSE among them would change its answer.
    for (const auto& voter : voters)
      (void)CsCmd::UnregisterExtension(uuidof<IChatSessionEvt>(), static_cast<IChatSessionEvt*>(voter.get()));
  }
}

TEST_F(SessionFamily, AnEventThroughASinkAfterTheSessionWentDoesNothing) {
  // Contact 20001 has no information: an information event makes the session remove itself.
  ComPtr<IChatSession> session = Open(kChatSessionBuddy);
  // Counted while the session is open, so that the drop by exactly one below can be put down to
  // this session and not to other subscribers.
  const std::size_t sinksWhileOpen = CVecSink<IContactIMInfoEvt>().size();
  ASSERT_GE(sinksWhileOpen, 1u);
  // These references keep the sinks callable after the session is gone, which is the situation
  // under test.
  std::vector<ComPtr<IContactIMInfoEvt>> held;
  for (IContactIMInfoEvt* sink : CVecSink<IContactIMInfoEvt>()) held.emplace_back(sink);

  // The open list and the local pointer both hold the session, so both have to let go before it is
  // destroyed.
  State().chatSessions->open.clear();
  session.reset();
  EXPECT_EQ(CVecSink<IContactIMInfoEvt>().size(), sinksWhileOpen - 1) << "the session withdraws its subscription";
  // A late event must be answered with S_OK and must not ask for the removal of a session that no
  // longer exists.
  for (const auto& sink : held) EXPECT_EQ(sink->OnContactIMInfoEvt(3, kPeer), S_OK);
  EXPECT_TRUE(State().chatSessions->removed.empty());

  // The same event while the session lives removes it.
  session = Open(kChatSessionBuddy);
  for (IContactIMInfoEvt* sink : CVecSink<IContactIMInfoEvt>()) (void)sink->OnContactIMInfoEvt(3, kPeer);
  // The counterpart of the check above: with a live session the same event does cause a removal,
  // so the empty list there is not merely an event that does nothing.
  ASSERT_EQ(State().chatSessions->removed.size(), 1u);
  EXPECT_EQ(State().chatSessions->removed[0].first, kPeer);
  EXPECT_EQ(State().chatSessions->removed[0].second, kChatSessionBuddy);
}

TEST_F(SessionFamily, ReportSendsTheKindsReportKindWithTheKey) {
  const std::pair<LONG, BYTE> cases[] = {
      {kChatSessionBuddy, 1}, {kChatSessionTemp, 2}, {kChatSessionGroup, 3}, {kChatSessionDiscussion, 4}};
  // The temporary session needs its entry here; the map is what the window tests clear to stand
  // for an expired one.
  testing_ui::SessionState().tempSessions[kPeer] = 0;
  for (const auto& [kind, report] : cases) {
    SCOPED_TRACE(KindName(kind));
    // Cleared per kind, since the comparison below expects a list with exactly one report.
    testing_ui::SessionState().reports.clear();
    const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());
    EXPECT_EQ(PressButton(session.get(), 120013), S_OK);
    const testing_ui::SessionFakeState::Report expected{report, KeyOf(kind)};
    EXPECT_EQ(testing_ui::SessionState().reports, std::vector{expected});
  }
}

}  // namespace
}  // namespace kinds_test

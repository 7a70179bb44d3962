// The buddy and the temporary session: contact events, the toolbar's commands and, for the
// temporary session, its expiry, its profile request and its extension.
#include "common/vec_sink.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/platform_core.h"
#include "kinds_fixture.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/session_fakes.h"

namespace kinds_test {
namespace {

using testing_stubs::FakeHomedeck;
using testing_ui::SessionState;
using testing_ui::State;

// The root group a valid temporary session reports. It comes back as the partner's dwGroupID in
// the discussion preset.
constexpr DWORD kRoot = 50001;

class ContactSessions : public KindsFixture {
 protected:
  static FakeHomedeck& Homedeck() { return *State().homedeck; }
  // Flattens one recorded preset into (dwUin, dwGroupID) pairs in their stored order. The results
  // of the reads are ignored, so the group starts at 99: an entry that still shows 99 had no
  // readable dwGroupID, which keeps a missing field apart from a stored 0. The index goes through
  // at(), so check the number of presets first.
  static std::vector<std::pair<DWORD, DWORD>> Preset(std::size_t index) {
    std::vector<std::pair<DWORD, DWORD>> people;
    IBaseArray* preset = Homedeck().discussionPresets.at(index).get();
    UINT count = 0;
    (void)preset->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> person;
      (void)preset->GetSubData(i, person.Put());
      DWORD uin = 0, group = 99;
      (void)person->GetDword(u"dwUin", &uin);
      (void)person->GetDword(u"dwGroupID", &group);
      people.emplace_back(uin, group);
    }
    return people;
  }
  // A temporary session whose Kernel session is valid (with root group kRoot) or expired; its
  // context names the partner as the opener hands it in.
  ComPtr<IChatSession> OpenTemp(bool valid) {
    // Passing false merely adds no entry. An expired session therefore needs a test that has not
    // called this with true before, because the entry stays until the session state is reset.
    if (valid) SessionState().tempSessions[kPeer] = kRoot;
    m_context = testing_ui::NewData();
    (void)m_context->SetDword(u"dwToUin", kPeer);
    return Open(kChatSessionTemp, m_context.get());
  }
  // Held by the fixture so that the context outlives the call to Open. A second OpenTemp in the
  // same test replaces it.
  ComPtr<IBaseData> m_context;
};

TEST_F(ContactSessions, StatusEventsOtherThanAStatusChangeWithDataAreRefused) {
  // Never called directly below, but it must stay alive: the loop reaches it through the
  // registered status sinks.
  const ComPtr<IChatSession> buddy = Open(kChatSessionBuddy);
  const ComPtr<IBaseData> record = testing_ui::NewData();
  struct Case {
    LONG event;
    DWORD uin;
    IBaseData* data;
    HRESULT expected;
  };
  // The second row shows that the result does not depend on the uin: event 1 with data for 20002,
  // who is not the partner, is accepted too. A different event number or a null record gives
  // E_FAIL.
  const Case cases[] = {
      {1, kPeer, record.get(), S_OK},
      {1, kPeer + 1, record.get(), S_OK},
      {2, kPeer, record.get(), E_FAIL},
      {1, kPeer, nullptr, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "event " << c.event << " for " << c.uin << (c.data ? "" : " without data"));
    for (IContactIMStatusEvt* sink : CVecSink<IContactIMStatusEvt>())
      EXPECT_EQ(sink->OnContactIMStatusEvt(c.event, c.uin, c.data), c.expected);
  }
}

TEST_F(ContactSessions, InformationThatIsGoneClosesTheSessionOfItsKindOnly) {
  // Gives the neighbour 20002 a contact entry, so that event 3 for that uin concerns a contact the
  // fake state knows.
  State().contacts[kPeer + 1] = {QStringLiteral("Known"), 0};
  for (const LONG kind : {kChatSessionBuddy, kChatSessionTemp}) {
    SCOPED_TRACE(KindName(kind));
    // The router's record outlives a round. Without clearing it, the temporary session's round
    // would still hold the buddy's removal and fail the check for an empty list.
    State().chatSessions->removed.clear();
    State().chatSessions->open.clear();
    // The context is empty, without the dwToUin that OpenTemp sets, so the key is what hands 20001
    // to the session here.
    const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());
    const auto fire = [](LONG event, DWORD uin) {
      for (IContactIMInfoEvt* sink : CVecSink<IContactIMInfoEvt>()) (void)sink->OnContactIMInfoEvt(event, uin);
    };
    // The two events that must change nothing come first: the partner's uin with event 2, then
    // event 3 with another uin. Just the combination of event 3 and 20001 may add the one entry,
    // made of the session's key and its kind.
    fire(2, kPeer);
    fire(3, kPeer + 1);
    EXPECT_TRUE(State().chatSessions->removed.empty());
    fire(3, kPeer);
    ASSERT_EQ(State().chatSessions->removed.size(), 1u);
    EXPECT_EQ(State().chatSessions->removed[0].first, kPeer);
    EXPECT_EQ(State().chatSessions->removed[0].second, kind);
  }
}

TEST_F(ContactSessions, SendFilesAsksTheTransferServiceOncePerChosenFileInOrder) {
  for (const LONG kind : {kChatSessionBuddy, kChatSessionTemp}) {
    SCOPED_TRACE(KindName(kind));
    testing_ui::ChatState().sentFiles.clear();
    testing_ui::FakeDialogs dialogs;
    // The names are deliberately out of alphabetical order (c, a, b), so a session that sorted the
    // files before sending would fail the comparison.
    dialogs.openAnswer = {QStringLiteral("/tmp/c.txt"), QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")};
    // The temporary session has to be a valid one, since an expired one answers this button with
    // E_FAIL and opens no dialog.
    const ComPtr<IChatSession> session = kind == kChatSessionTemp ? OpenTemp(true) : Open(kind);
    EXPECT_EQ(PressButton(session.get(), 33297), S_OK);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, testing_ui::FakeDialogs::Kind::kOpen);
    EXPECT_TRUE(dialogs.requests[0].multiple);
    const std::vector<std::pair<DWORD, QString>> expected{
        {kPeer, dialogs.openAnswer[0]}, {kPeer, dialogs.openAnswer[1]}, {kPeer, dialogs.openAnswer[2]}};
    EXPECT_EQ(testing_ui::ChatState().sentFiles, expected);
  }
}

TEST_F(ContactSessions, NewDiscussionPresetsThePartnerAndTheOwnUser) {
  // The buddy's button is pressed first, so its preset is at index 0 and the temporary session's
  // at index 1.
  const ComPtr<IChatSession> buddy = Open(kChatSessionBuddy);
  EXPECT_EQ(PressButton(buddy.get(), 120003), S_OK);
  const ComPtr<IChatSession> temp = OpenTemp(true);
  EXPECT_EQ(PressButton(temp.get(), 120003), S_OK);
  ASSERT_EQ(Homedeck().discussionPresets.size(), 2u);
  // Both people of a buddy chat carry an explicit group 0. In a temporary chat the partner carries
  // the root group 50001 instead.
  EXPECT_EQ(Preset(0), (std::vector<std::pair<DWORD, DWORD>>{{kPeer, 0}, {kSelf, 0}}));
  // The own user's entry of a temporary chat carries no group.
  EXPECT_EQ(Preset(1), (std::vector<std::pair<DWORD, DWORD>>{{kPeer, kRoot}, {kSelf, 99}}));
  // Both calls pass 0, whereas inviting from an existing discussion passes that discussion's
  // number.
  EXPECT_EQ(Homedeck().argsOf(QStringLiteral("PickForDiscussion")), (std::vector<QStringList>{{u"0"_qs}, {u"0"_qs}}));
}

TEST_F(ContactSessions, AnExpiredTemporaryChatSaysSoOnceAndClosesInsteadOfActing) {
  for (const DWORD button : {33297u, 120003u}) {
    SCOPED_TRACE(button);
    // Boxes, presets and removals are recorded in shared state, so each button starts from empty
    // records and the exact counts below hold for that button alone.
    Homedeck().boxes.clear();
    Homedeck().discussionPresets.clear();
    State().chatSessions->removed.clear();
    testing_ui::FakeDialogs dialogs;
    const ComPtr<IChatSession> temp = OpenTemp(false);
    EXPECT_EQ(PressButton(temp.get(), button), E_FAIL);
    const FakeHomedeck::Box expired{u"提示"_qs, u"临时会话已过期!"_qs, 1};
    // Comparing the whole list also proves that the notice appears once and that no other box
    // comes with it.
    EXPECT_EQ(Homedeck().boxes, std::vector{expired});
    ASSERT_EQ(State().chatSessions->removed.size(), 1u);
    EXPECT_EQ(State().chatSessions->removed[0].second, kChatSessionTemp);
    // The expiry check has to come before the button's work: neither the file dialog nor the
    // discussion picker may have been reached.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(Homedeck().discussionPresets.empty());
  }
}

TEST_F(ContactSessions, AddAsContactRequestsTheProfileAndAddsWhatASuccessfulReplyHolds) {
  const ComPtr<IChatSession> temp = OpenTemp(true);
  EXPECT_EQ(PressButton(temp.get(), 120009), S_OK);
  ASSERT_EQ(SessionState().profileRequests.size(), 1u);
  EXPECT_EQ(SessionState().profileRequests[0].first, QStringLiteral("20001"));
  // A borrowed pointer: the recorded request owns the reply object, so the records must not be
  // cleared while the test still answers through it.
  IKeyedSinkBase* reply = SessionState().profileRequests[0].second.get();
  ASSERT_TRUE(reply);

  const ComPtr<IBaseData> profile = testing_ui::NewData();
  (void)profile->SetWord(u"wStatus", 1);
  (void)profile->SetStr(u"strUserName", u"Stranger");
  (void)profile->SetDword(u"dwUin", kPeer);
  (void)profile->SetByte(u"cSex", 2);
  (void)profile->SetInt64(u"qwBirth", 19800101);
  (void)profile->SetDword(u"dwAreaCode", 86);
  (void)profile->SetDword(u"dwStockYear", 5);
  (void)profile->SetDword(u"dwHeadIndex", 12);
  // The same full profile is delivered twice and just the result code differs. With -4 nothing is
  // added, with -2 one contact is, so the code decides and not the content.
  EXPECT_EQ(reply->OnResult(-4, 0, profile.get()), S_OK);
  EXPECT_TRUE(SessionState().addBuddy->addedContacts.empty());
  EXPECT_EQ(reply->OnResult(-2, 0, profile.get()), S_OK);
  ASSERT_EQ(SessionState().addBuddy->addedContacts.size(), 1u);
  IBaseData* added = SessionState().addBuddy->addedContacts[0].get();
  DWORD uin = 0, area = 0, head = 0;
  WORD status = 0;
  BYTE sex = 0;
  INT64 birth = 0;
  QString name;
  EXPECT_EQ(added->GetDword(u"dwUin", &uin), S_OK);
  EXPECT_EQ(added->GetWord(u"wStatus", &status), S_OK);
  EXPECT_EQ(added->GetByte(u"cSex", &sex), S_OK);
  EXPECT_EQ(added->GetInt64(u"qwBirth", &birth), S_OK);
  EXPECT_EQ(added->GetDword(u"dwAreaCode", &area), S_OK);
  EXPECT_EQ(added->GetDword(u"dwHeadIndex", &head), S_OK);
  EXPECT_TRUE(BaseData::GetStr(added, u"strUserName", name));
  EXPECT_EQ(std::tuple(uin, status, sex, birth, area, head, name),
            std::tuple(kPeer, WORD(1), BYTE(2), INT64(19800101), DWORD(86), DWORD(12), u"Stranger"_qs));
  DWORD stockYear = 0;
  // The profile did hold a stock year of 5, so this fails if the session passes the received
  // record on whole instead of copying chosen fields.
  EXPECT_NE(added->GetDword(u"dwStockYear", &stockYear), S_OK) << "the add-contact record has no stock year";

  // When the profile request itself fails, the button returns that failure, even though the same
  // session succeeded before.
  SessionState().findAnswer = E_FAIL;
  EXPECT_EQ(PressButton(temp.get(), 120009), E_FAIL);
}

TEST_F(ContactSessions, TheTemporarySessionOffersAnInertTemporaryMessageExtension) {
  // Made but not initialised: the interfaces and the extension must be available before the
  // session has a key.
  const ComPtr<IChatSession> temp = Make(kChatSessionTemp);
  ComPtr<IIMComponent> component;
  ASSERT_EQ(temp.As(component), S_OK);
  ComPtr<IIMObject> object;
  ASSERT_EQ(temp.As(object), S_OK);
  // Equal addresses show that both queries lead to one and the same object rather than to a
  // separate helper.
  EXPECT_EQ(static_cast<IUnknown*>(object.get()), static_cast<IUnknown*>(component.get()));

  ComPtr<IUnknown> provider;
  // The session does implement IChatSession, but asking for it as an extension is refused and the
  // out pointer stays null.
  EXPECT_EQ(component->GetExtension(uuidof<IChatSession>(), GUID_NULL, nullptr, provider.Put()), E_NOINTERFACE);
  EXPECT_FALSE(provider);
  ASSERT_EQ(component->GetExtension(uuidof<ITempMsgExtension>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  ComPtr<ITempMsgExtension> extension;
  ASSERT_EQ(provider.As(extension), S_OK);
  // Both calls accept null arguments and report success, although no session was initialised for
  // this partner.
  EXPECT_EQ(extension->OnTempMsg(kPeer, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(extension->OnSessionChanged(kPeer, nullptr), S_OK);
}

}  // namespace
}  // namespace kinds_test

// The miscellaneous actions: a created discussion opens its chat window, a group's chat
// window opens for members, and non-members are offered the join request at once when the
// group is known, or when the server's answer arrives (or are told the group refuses).
#include <gtest/gtest.h>

#include "misc/misc_app.h"
#include "misc_fakes.h"

namespace misc_test {
namespace {

using sundrix::CDORIMiscApp;
using sundrix::JoinGroupRequest;

// Drives the miscellaneous actions through fake discussion, group, session and main window
// services. The fakes keep the callbacks they are given, so a test first makes a request and then
// plays the server by calling OnResult itself, with a success or failure code and a hand-built
// reply. The outcome is read from the opened sessions, the message boxes and the join requests
// collected in the fixture. Group membership and locally known groups decide whether a chat window
// opens, a join is offered at once, or the answer has to be awaited.
constexpr DWORD kGroup = 3001;
constexpr DWORD kOwner = 4002;
// Success is itself negative, and the failures used below run from -3 to -6, so the sign of a code
// says nothing about the result.
constexpr LONG kSuccess = -2;

struct Shown {
  DWORD groupId;
  QString ownerName;
  DWORD ownerUin;
  QString groupName;
  bool operator==(const Shown&) const = default;
};

// The option decides what a server reply leads to: with 1 the join request is shown, with 3 a box
// says that the group refuses.
ComPtr<IBaseData> GroupInfo(DWORD id, const QString& name, DWORD owner, DWORD option) {
  auto info = NewData();
  info->SetDword(u"dwGroupId", id);
  info->SetStr(u"strGroupName", BaseData::Wide(name));
  info->SetDword(u"dwGroupOwnerUin", owner);
  info->SetDword(u"dwGroupOption", option);
  return info;
}

// A group service reply holding these records in "arResults".
ComPtr<IBaseData> Reply(std::initializer_list<ComPtr<IBaseData>> records) {
  auto reply = NewData();
  ComPtr<IBaseArray> results;
  (void)reply->CreateArray(u"arResults", results.Put());
  // An empty list still leaves an array in the reply, which is a different case from a reply
  // without "arResults".
  for (const auto& record : records) (void)results->AddData(record.get());
  return reply;
}

class MiscAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.add<IDiscussMgr>(discussions.get());
    services.add<IGroupMgr>(groups.get());
    services.add<IChatSessionMgr>(sessions.get());
    services.add<IHomedeckMgr>(homedeck.get());
    sundrix::MiscAppEnvironment environment;
    environment.lookUp = services.source();
    // Membership is looked up at the time of the call, so a test can fill memberOf after SetUp.
    environment.isGroupMember = [this](DWORD id) { return memberOf.count(id) > 0; };
    environment.contactName = [](DWORD uin) { return u"用户%1"_s.arg(uin); };
    // A fixed key lets a test check that the recorded group request carries it.
    environment.nextRequestKey = [] { return DWORD(1234); };
    environment.showJoinDialog = [this](const JoinGroupRequest& r) {
      shown.push_back({r.groupId, r.ownerName, r.ownerUin, r.groupName});
    };
    app->SetEnvironment(std::move(environment));
  }

  ServiceTable services;
  // The fixture holds its own references to the fakes, so their records and callbacks stay within
  // reach after a service is removed from the table.
  ComPtr<FakeDiscussions> discussions = FakeDiscussions::Make();
  ComPtr<FakeGroups> groups = FakeGroups::Make();
  ComPtr<FakeSessions> sessions = FakeSessions::Make();
  ComPtr<FakeHomedeck> homedeck = FakeHomedeck::Make();
  std::set<DWORD> memberOf;
  std::vector<Shown> shown;
  ComPtr<CDORIMiscApp> app = CDORIMiscApp::Make();
};

TEST_F(MiscAppTest, ACreatedDiscussionOpensItsChatWindowAndFailuresOpenNothing) {
  const auto request = NewData();
  request->SetStr(u"strDiscussName", u"讨论组");
  ASSERT_EQ(app->CreateDiscussion(request.get()), S_OK);
  ASSERT_EQ(discussions->request.get(), request.get()) << "the request is passed on unchanged";
  ASSERT_TRUE(discussions->callback);

  const auto created = NewData();
  created->SetDword(u"dwDisUin", 777);
  // These failures come with a usable 777, so only the code can be the reason that no window
  // opens. The two calls after the loop turn this round: success, but no identifier to open.
  for (const LONG failure : {-3, -4, -5, -6})
    EXPECT_EQ(discussions->callback->OnResult(failure, created.get()), E_FAIL);
  (void)discussions->callback->OnResult(kSuccess, nullptr);
  (void)discussions->callback->OnResult(kSuccess, NewData().get());
  EXPECT_TRUE(sessions->opened.empty());

  EXPECT_EQ(discussions->callback->OnResult(kSuccess, created.get()), 0);
  EXPECT_EQ(sessions->opened, (std::vector<FakeSessions::Key>{{777, kChatSessionDiscussion}}));
}

TEST_F(MiscAppTest, WithoutTheDiscussionServiceCreatingStillSucceeds) {
  services.remove(uuidof<IDiscussMgr>());
  EXPECT_EQ(app->CreateDiscussion(NewData().get()), S_OK);
}

TEST_F(MiscAppTest, RepliesAfterTheObjectIsGoneReachNobody) {
  // Not being a member sends the group call to the group service, which gives the test a second
  // callback to keep.
  memberOf.clear();
  ASSERT_EQ(app->CreateDiscussion(NewData().get()), S_OK);
  ASSERT_EQ(app->OpenGroupChatSession(kGroup, nullptr), S_OK);
  ASSERT_TRUE(discussions->callback && groups->callback);
  // The fakes still hold both callbacks. Late replies are answered with 0, as handled ones are,
  // but open and show nothing.
  app = nullptr;

  const auto created = NewData();
  created->SetDword(u"dwDisUin", 777);
  EXPECT_EQ(discussions->callback->OnResult(kSuccess, created.get()), 0);
  EXPECT_EQ(groups->callback->OnResult(kSuccess, 1234, Reply({GroupInfo(kGroup, u"群"_s, kOwner, 1)}).get()), 0);
  EXPECT_TRUE(sessions->opened.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(MiscAppTest, GroupZeroIsRefusedWithoutKeepingTheParent) {
  // The handle is made up and serves only to be compared. Zero is refused before the parent is
  // stored, so ParentWindow stays null.
  const HWND parent = reinterpret_cast<HWND>(0x5678);
  EXPECT_EQ(app->OpenGroupChatSession(0, parent), E_INVALIDARG);
  EXPECT_EQ(app->ParentWindow(), nullptr);
  EXPECT_TRUE(groups->requests.empty());
  EXPECT_TRUE(sessions->opened.empty());
}

TEST_F(MiscAppTest, AMemberOpensTheGroupChatWindow) {
  memberOf = {kGroup};
  EXPECT_EQ(app->OpenGroupChatSession(kGroup, nullptr), S_OK);
  EXPECT_EQ(sessions->opened, (std::vector<FakeSessions::Key>{{kGroup, kChatSessionGroup}}));
  EXPECT_TRUE(groups->requests.empty());

  // A session that cannot be opened and a missing session service look the same to the caller:
  // E_INVALIDARG.
  sessions->openAnswer = E_FAIL;
  EXPECT_EQ(app->OpenGroupChatSession(kGroup, nullptr), E_INVALIDARG) << "no session came back";
  services.remove(uuidof<IChatSessionMgr>());
  EXPECT_EQ(app->OpenGroupChatSession(kGroup, nullptr), E_INVALIDARG) << "no chat-session service";
}

TEST_F(MiscAppTest, ANonMemberOfAKnownGroupIsOfferedToJoinAtOnce) {
  // Known locally, even a group that lets nobody join gets the join request directly.
  groups->known[kGroup] = GroupInfo(kGroup, u"本地群"_s, kOwner, 3);
  const HWND parent = reinterpret_cast<HWND>(0x5678);
  EXPECT_EQ(app->OpenGroupChatSession(kGroup, parent), S_OK);

  EXPECT_EQ(app->ParentWindow(), parent);
  // The local record does not spare the server a request: one still goes out, with useLocal FALSE,
  // beside the join offer.
  ASSERT_EQ(groups->requests.size(), 1u);
  EXPECT_EQ(groups->requests[0].ids, std::vector<DWORD>{kGroup});
  EXPECT_EQ(groups->requests[0].key, 1234u);
  EXPECT_EQ(groups->requests[0].useLocal, FALSE);
  // The name comes from the caller, who passed none.
  EXPECT_EQ(shown, (std::vector<Shown>{{kGroup, u"用户4002"_s, kOwner, QString()}}));
  EXPECT_TRUE(homedeck->boxes.empty());
  EXPECT_TRUE(sessions->opened.empty());
}

TEST_F(MiscAppTest, AnUnknownGroupIsOfferedOrRefusedWhenTheServerAnswers) {
  EXPECT_EQ(app->ShowAddGroupDlg(kGroup, BStr(u"调用者的名字").get()), E_PENDING);
  // ShowAddGroupDlg reports the wait as E_PENDING, while this call turns the same state into S_OK.
  EXPECT_EQ(app->OpenGroupChatSession(kGroup + 1, nullptr), S_OK) << "pending is not an error here";
  ASSERT_TRUE(groups->callback);
  EXPECT_TRUE(shown.empty());

  // Option 3: the group lets nobody join.
  EXPECT_EQ(groups->callback->OnResult(kSuccess, 1234, Reply({GroupInfo(kGroup, u"封闭群"_s, kOwner, 3)}).get()), 0);
  // The box names the group from the server's record and not by the name the caller passed.
  EXPECT_EQ(homedeck->boxes, (std::vector<FakeHomedeck::Box>{{u"提示"_s, u"群 [封闭群] 拒绝加入！"_s, 1}}));
  EXPECT_TRUE(shown.empty());

  EXPECT_EQ(groups->callback->OnResult(kSuccess, 1, Reply({GroupInfo(kGroup + 1, u"开放群"_s, kOwner, 1)}).get()), 0);
  EXPECT_EQ(shown, (std::vector<Shown>{{kGroup + 1, u"用户4002"_s, kOwner, u"开放群"_s}}));
}

TEST_F(MiscAppTest, UnusableGroupRepliesAreDropped) {
  ASSERT_EQ(app->ShowAddGroupDlg(kGroup, nullptr), E_PENDING);
  // Option 3 would bring up a message box if a reply were accepted, so the empty box list shows
  // that each one was dropped.
  const auto record = GroupInfo(kGroup, u"群"_s, kOwner, 3);
  const struct {
    const char* what;
    LONG code;
    ComPtr<IBaseData> result;
  } cases[] = {
      {"failure", -3, Reply({record})},
      {"time-out", -5, Reply({record})},
      {"no result", kSuccess, nullptr},
      {"no results array", kSuccess, NewData()},
      {"no records", kSuccess, Reply({})},
      {"two records", kSuccess, Reply({record, GroupInfo(kGroup + 1, u"群二"_s, kOwner, 3)})},
  };
  // A dropped reply returns 1, a handled one 0. Two records are dropped even though the first is
  // the requested group, as exactly one is expected.
  for (const auto& c : cases) EXPECT_EQ(groups->callback->OnResult(c.code, 1234, c.result.get()), 1) << c.what;
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(homedeck->boxes.empty());
}

// The caller gets the same E_PENDING as when a request is under way, so the result does not tell
// that the service is missing.
TEST_F(MiscAppTest, WithoutTheGroupServiceTheRequestStaysPending) {
  services.remove(uuidof<IGroupMgr>());
  EXPECT_EQ(app->ShowAddGroupDlg(kGroup, nullptr), E_PENDING);
  EXPECT_TRUE(shown.empty());
}

TEST_F(MiscAppTest, ASecondRequestOffersTheNewGroup) {
  groups->known[kGroup] = GroupInfo(kGroup, u"一群"_s, kOwner, 1);
  groups->known[kGroup + 1] = GroupInfo(kGroup + 1, u"二群"_s, kOwner + 1, 1);
  ASSERT_EQ(app->ShowAddGroupDlg(kGroup, BStr(u"一群").get()), S_OK);
  ASSERT_EQ(app->ShowAddGroupDlg(kGroup + 1, BStr(u"二群").get()), S_OK);
  ASSERT_EQ(shown.size(), 2u);
  // Nothing is carried over from the first request: the identifier, the owner 4003 and the name
  // all belong to the second group.
  EXPECT_EQ(shown[1], (Shown{kGroup + 1, u"用户4003"_s, kOwner + 1, u"二群"_s}));
}

}  // namespace
}  // namespace misc_test

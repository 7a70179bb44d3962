/*
 * Checks the three calls that bring taken notices to the user. Contact notices end as add-contact
 * dialogs or plain messages, group items go to the group system message service, and lesson events
 * become items handed to the data route centre. Small COM classes supply a one-part message pack,
 * and the fixture registers recording fakes as services in a state that it shares with the event
 * core. A test builds its data, makes the call with a main type and subtype, and then reads what
 * the fakes recorded.
 */
#include <gtest/gtest.h>

#include "events/taken_notices.h"
#include "events_fakes.h"
#include "interfaces/group_notices.h"
#include "interfaces/msg_pack.h"

using namespace Qt::StringLiterals;
using namespace events_test;

namespace {

// A message pack of one text part.
class TextPart final : public ComObject<TextPart, SingleThreadCount, IIMMsgText> {
 public:
  explicit TextPart(QString text) : m_text(std::move(text)) {}
  // The comma expression stores the type and still yields S_OK. The value agrees with what
  // TextPack::GetElemType reports for the same part.
  HRESULT GetType(BYTE* type) override { return *type = 1, S_OK; }
  HRESULT Decode(IBuffer*) override { return E_NOTIMPL; }
  HRESULT GetSize(WORD*) override { return E_NOTIMPL; }
  HRESULT Encode(IBuffer*) override { return E_NOTIMPL; }
  HRESULT Clear() override { return S_OK; }
  // Detach takes the string away from the temporary BStr, which would otherwise free it at the end
  // of the statement. The caller owns the result.
  HRESULT GetText(BSTR* text) override {
    *text = BStr(m_text).Detach();
    return S_OK;
  }
  HRESULT SetText(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT GetExtra(GUID*, IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetExtra(const GUID*, IBaseData*) override { return E_NOTIMPL; }

 private:
  QString m_text;
  // Private, so that outside code can neither put the object on the stack nor delete it past its
  // reference count.
  ~TextPart() = default;
};

// A pack holding exactly one TextPart. The count is 1, and only index 0 yields an element.
class TextPack final : public ComObject<TextPack, SingleThreadCount, IIMMsgPack> {
 public:
  explicit TextPack(const QString& text) : m_part(TextPart::Make(text)) {}
  HRESULT Decode(IBuffer*) override { return E_NOTIMPL; }
  HRESULT Encode(IBuffer**) override { return E_NOTIMPL; }
  HRESULT Reset() override { return E_NOTIMPL; }
  HRESULT SetFont(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetFont(IBaseData**) override { return E_NOTIMPL; }
  HRESULT AddElem(BYTE, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT GetElemCount(LONG* count) override { return *count = 1, S_OK; }
  HRESULT GetElemType(LONG, BYTE* type) override { return *type = 1, S_OK; }
  // The output is cleared first, so that a caller asking for index 1 gets null along with
  // E_INVALIDARG. On success QueryInterface adds a reference for the caller, while the pack keeps
  // its own in m_part.
  HRESULT GetElem(LONG index, REFIID riid, void** element) override {
    *element = nullptr;
    return index == 0 ? m_part->QueryInterface(riid, element) : E_INVALIDARG;
  }
  HRESULT RemoveElem(LONG) override { return E_NOTIMPL; }

 private:
  ComPtr<TextPart> m_part;
  ~TextPack() = default;
};

// A contact notice as Kernel queues it: the account as key, the notice and its text.
void AddContactNotice(IBaseArray* items, BYTE type, DWORD uin, const QString& account, const QString& text) {
  ComPtr<IBaseData> item;
  ComPtr<IBaseData> notice;
  (void)items->CreateData(item.Put());
  (void)item->SetStr(u"key", BaseData::Wide(account));
  (void)item->CreateData(u"iMsgData", notice.Put());
  (void)notice->SetByte(u"cNotifyMsgType", type);
  (void)notice->SetDword(u"dwUin", uin);
  // This reference ends with the function, so the pack lives on only through the one held by the
  // item. The cast below makes the pointer match the interface id stored beside it.
  const ComPtr<TextPack> pack = TextPack::Make(text);
  (void)item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), static_cast<IIMMsgPack*>(pack.get()));
}

// Offers the four fakes as services before the test body runs and keeps a reference to each for
// the checks. Because core works on the same state object, a test that clears state->services
// takes the services away from core too.
class TakenNoticesTest : public ::testing::Test {
 protected:
  TakenNoticesTest() {
    state->serve<IAddBuddyMgr>(addBuddy.get());
    state->serve<IGroupSysMsg>(groupMessages.get());
    state->serve<IIMDataRouteCenter>(route.get());
    state->serve<IChatSessionMgr>(sessions.get());
  }

  std::shared_ptr<FakeEventCore::State> state = std::make_shared<FakeEventCore::State>();
  // Must stay below state: members are initialised in declaration order, and this one is built
  // from it.
  FakeEventCore core{state};
  ComPtr<FakeAddBuddy> addBuddy = FakeAddBuddy::Make();
  ComPtr<FakeGroupSysMsg> groupMessages = FakeGroupSysMsg::Make();
  ComPtr<FakeRouteCenter> route = FakeRouteCenter::Make();
  ComPtr<FakeChatSessions> sessions = FakeChatSessions::Make();
};

TEST_F(TakenNoticesTest, EveryContactNoticeTakenAtOnceOpensItsDialog) {
  const ComPtr<IBaseArray> items = NewArray();
  AddContactNotice(items.get(), 2, 20001, u"alice"_s, u"我是爱丽丝"_s);
  AddContactNotice(items.get(), 5, 20002, u"bob"_s, u"请加我"_s);
  AddContactNotice(items.get(), 1, 20003, u"carol"_s, u"卡罗尔拒绝了你的请求"_s);

  // One call handles the whole array: types 2 and 5 give two requests, and type 1 gives one
  // message.
  EXPECT_EQ(ShowContactNotices(core, BStr(u"system").get(), BStr(u"3").get(), items.get()), S_OK);

  ASSERT_EQ(addBuddy->byOther.size(), 2u);
  // Type 2 is an answer already given; type 5 still waits for the user's.
  EXPECT_EQ(addBuddy->byOther[0].needsAnswer, FALSE);
  EXPECT_EQ(addBuddy->byOther[1].needsAnswer, TRUE);
  IBaseData* first = addBuddy->byOther[0].request.get();
  // The identity text comes from the message pack, while the account comes from the item's key.
  EXPECT_EQ(Str(first, u"strIdentity"), u"我是爱丽丝"_s);
  EXPECT_EQ(Str(first, u"strAccount"), u"alice"_s);
  DWORD uin = 0;
  (void)first->GetDword(u"dwUin", &uin);
  EXPECT_EQ(uin, 20001u);
  EXPECT_EQ(Str(addBuddy->byOther[1].request.get(), u"strAccount"), u"bob"_s);
  // A type 1 notice ends as a message with the pack's text and adds no third request.
  EXPECT_EQ(addBuddy->messages, std::vector<QString>{u"卡罗尔拒绝了你的请求"_s});
}

TEST_F(TakenNoticesTest, ContactNoticesOfOtherChainsOrWithoutTheServiceOpenNothing) {
  const ComPtr<IBaseArray> items = NewArray();
  AddContactNotice(items.get(), 1, 20003, u"carol"_s, u"文本"_s);
  // The first two calls differ from the accepted pair "system" and "3" in one value each, and the
  // third passes no array. The type 1 notice would leave a message if any of them were let
  // through.
  EXPECT_EQ(ShowContactNotices(core, BStr(u"system").get(), BStr(u"4").get(), items.get()), S_OK);
  EXPECT_EQ(ShowContactNotices(core, BStr(u"buddy").get(), BStr(u"3").get(), items.get()), S_OK);
  EXPECT_EQ(ShowContactNotices(core, BStr(u"system").get(), BStr(u"3").get(), nullptr), S_OK);
  EXPECT_TRUE(addBuddy->messages.empty());

  // With the accepted pair but no service to show the notice, the call still reports S_OK.
  state->services.clear();
  EXPECT_EQ(ShowContactNotices(core, BStr(u"system").get(), BStr(u"3").get(), items.get()), S_OK);
  EXPECT_TRUE(addBuddy->messages.empty());
}

TEST_F(TakenNoticesTest, GroupItemsGoToTheGroupSystemMessageServiceBySubtype) {
  const ComPtr<IBaseArray> items = NewArray();
  // Each item carries its position under "n", so that the checks below can prove the order was
  // kept.
  for (int i = 0; i < 2; ++i) {
    ComPtr<IBaseData> item;
    (void)items->CreateData(item.Put());
    (void)item->SetInt(u"n", i);
  }
  // Subtype "4" fills the dialogs and "teachmsg" the lectures. The last two calls, with another
  // subtype and another main type, must add nothing, so both lists end at two.
  EXPECT_EQ(ShowGroupNotices(core, BStr(u"system").get(), BStr(u"4").get(), items.get()), S_OK);
  EXPECT_EQ(ShowGroupNotices(core, BStr(u"system").get(), BStr(u"teachmsg").get(), items.get()), S_OK);
  EXPECT_EQ(ShowGroupNotices(core, BStr(u"system").get(), BStr(u"3").get(), items.get()), S_OK);
  EXPECT_EQ(ShowGroupNotices(core, BStr(u"group").get(), BStr(u"4").get(), items.get()), S_OK);

  ASSERT_EQ(groupMessages->dialogs.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // No item holds -1, so a failed read cannot pass for a match.
    INT n = -1;
    EXPECT_EQ(groupMessages->dialogs[i].first, u"4"_s);
    (void)groupMessages->dialogs[i].second->GetInt(u"n", &n);
    EXPECT_EQ(n, i);
  }
  ASSERT_EQ(groupMessages->lectures.size(), 2u);
}

TEST_F(TakenNoticesTest, LessonStartQueuesOnlyWithoutAnOpenGroupWindowLessonEndAlwaysWithdraws) {
  // The group number lies above 2147483647, the signed 32-bit limit. Formatted as signed it would
  // read -1294967295, which the check of "key" below would catch.
  const ComPtr<IBaseData> notice = NewData();
  (void)notice->SetDword(u"dwGroupId", 3000000001u);
  (void)notice->SetStr(u"strRoomBoard", u"均线");

  // An event that is neither a lesson start nor a lesson end is accepted and routes nothing.
  EXPECT_EQ(OnLessonEvent(core, 65333, notice.get()), S_OK);
  EXPECT_TRUE(route->routed.empty());

  EXPECT_EQ(OnLessonEvent(core, GroupNotice::kLessonStarted, notice.get()), S_OK);
  ASSERT_EQ(route->routed.size(), 1u);
  IBaseData* started = route->routed[0].item.get();
  EXPECT_EQ(Str(started, u"key"), u"3000000001"_s);
  EXPECT_EQ(Str(started, u"maintype"), u"system"_s);
  EXPECT_EQ(Str(started, u"subtype"), u"teachmsg"_s);
  EXPECT_EQ(started->IsType(u"DELETE_teachmsg", 0), S_OK);

  // A window for the same group is now open, so a second start leaves the count at 1.
  sessions->add(3000000001u, kChatSessionGroup);
  EXPECT_EQ(OnLessonEvent(core, GroupNotice::kLessonStarted, notice.get()), S_OK);
  EXPECT_EQ(route->routed.size(), 1u);

  // The group window is still open here, yet the end is routed. Its item has the same subtype as
  // the start, with the DELETE_teachmsg field marking it as a withdrawal.
  EXPECT_EQ(OnLessonEvent(core, GroupNotice::kLessonEnded, notice.get()), S_OK);
  ASSERT_EQ(route->routed.size(), 2u);
  EXPECT_EQ(Str(route->routed[1].item.get(), u"DELETE_teachmsg"), u"DELETE_prepare"_s);
  EXPECT_EQ(Str(route->routed[1].item.get(), u"subtype"), u"teachmsg"_s);
  EXPECT_EQ(route->routed[1].route, u"system"_s);
}

}  // namespace

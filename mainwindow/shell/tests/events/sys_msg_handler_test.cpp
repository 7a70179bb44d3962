/*
 * Follows system notices through CSysMsgHandler from arrival to display. A notice enters by the
 * IIMSysMsgSink sink: show type 2 pops up at once, while show type 1 is wrapped in an item and
 * given to the route centre. The route centre can ask back through the receiver sink, where the
 * sound is decided, and once the item is taken, the reader sink pops the notice up. Tests fetch
 * these sinks from the fake core's shared state, so the handler must be built before a sink is
 * looked up.
 */
#include <gtest/gtest.h>

#include <optional>

#include "events/queued_notice.h"
#include "events/sys_msg_handler.h"
#include "events_fakes.h"

using namespace Qt::StringLiterals;
using namespace events_test;

namespace {

// The show type decides what the handler does with the notice, and the identifier becomes the key
// of a queued item.
ComPtr<IBaseData> Notice(BYTE showType, DWORD id) {
  ComPtr<IBaseData> notice = NewData();
  (void)notice->SetByte(u"cShowType", showType);
  (void)notice->SetDword(u"dwMsgID", id);
  (void)notice->SetStr(u"strTitle", u"公告");
  return notice;
}

BOOL Flag(IBaseData* behaviour, LPCWSTR name) {
  // Starts as 2, which is neither TRUE nor FALSE, so a flag that was never written does not pass
  // for FALSE as long as GetBool leaves the value alone.
  BOOL value = 2;
  (void)behaviour->GetBool(name, &value);
  return value;
}

// Serves the route centre, pop tips and settings, with two different sound files so that a test
// can tell which was played. Handlers are made by the tests, since some change the services first.
class SysMsgHandlerTest : public ::testing::Test {
 protected:
  SysMsgHandlerTest() {
    state->serve<IIMDataRouteCenter>(route.get());
    state->serve<IPopTipMgr>(tips.get());
    state->serve<IHomedeckSetting>(settings.get());
    (void)settings->sound->SetStr(u"bsBuddyMsgFile", u"/skin/Sound/msg.wav");
    (void)settings->sound->SetStr(u"bsSysMsgFile", u"/skin/Sound/system.wav");
  }

  // Each handler gets a core of its own, but all the cores work on the fixture's one state.
  std::unique_ptr<CSysMsgHandler> makeHandler() {
    return std::make_unique<CSysMsgHandler>(std::make_unique<FakeEventCore>(state));
  }
  // Routed items reach the handler's behaviour object as the route centre hands them on.
  void routeThroughBehaviour() {
    // Needs a living handler, since the receiver exists only while registered. The assertions
    // leave only this helper on failure, not the test that called it.
    const Registration* receiver = state->find(uuidof<IIMDataRouteReceiver>());
    ASSERT_NE(receiver, nullptr);
    ASSERT_EQ(receiver->sink->QueryInterface(route->receiver.Put()), S_OK);
  }

  std::shared_ptr<FakeEventCore::State> state = std::make_shared<FakeEventCore::State>();
  ComPtr<FakeRouteCenter> route = FakeRouteCenter::Make();
  ComPtr<FakePopTips> tips = FakePopTips::Make();
  ComPtr<FakeSetting> settings = FakeSetting::Make();
};

TEST_F(SysMsgHandlerTest, RegistersItsThreeSinksWithTheirConfigurations) {
  auto handler = makeHandler();
  ASSERT_EQ(state->registered.size(), 3u);

  const Registration* receiver = state->find(uuidof<IIMDataRouteReceiver>());
  ASSERT_NE(receiver, nullptr);
  ASSERT_TRUE(receiver->config);
  EXPECT_EQ(Str(receiver->config.get(), u"route"), u"kwp"_s);
  // The configuration holds the level as text, not as a number.
  EXPECT_EQ(Str(receiver->config.get(), u"level"), u"98"_s);
  EXPECT_EQ(Str(receiver->config.get(), u"subtype"), u"imsysmsg"_s);

  const Registration* reader = state->find(uuidof<IIMMsgChainReader>());
  ASSERT_NE(reader, nullptr);
  ComPtr<IBaseArray> info;
  ComPtr<IBaseData> entry;
  UINT count = 0;
  ASSERT_EQ(reader->config->GetArray(u"info", info.Put()), S_OK);
  ASSERT_EQ(info->GetCount(&count), S_OK);
  // The reader asks for exactly one kind of item, the same main type and subtype that the queued
  // notices carry.
  ASSERT_EQ(count, 1u);
  ASSERT_EQ(info->GetData(0, entry.Put()), S_OK);
  EXPECT_EQ(Str(entry.get(), u"maintype"), u"system"_s);
  EXPECT_EQ(Str(entry.get(), u"subtype"), u"imsysmsg"_s);

  const Registration* notices = state->find(uuidof<IIMSysMsgSink>());
  ASSERT_NE(notices, nullptr);
  // The notice sink is registered without any configuration.
  EXPECT_FALSE(notices->config);
}

TEST_F(SysMsgHandlerTest, TeardownUnregistersEverythingAndLateEventsAnswerZero) {
  auto handler = makeHandler();
  ComPtr<IIMSysMsgSink> noticeSink;
  ComPtr<IIMMsgChainReader> reader;
  ComPtr<IIMDataRouteReceiver> receiver;
  // Fetched before the teardown, because unregistering removes the entries and with them the
  // core's references.
  ASSERT_EQ(state->find(uuidof<IIMSysMsgSink>())->sink->QueryInterface(noticeSink.Put()), S_OK);
  ASSERT_EQ(state->find(uuidof<IIMMsgChainReader>())->sink->QueryInterface(reader.Put()), S_OK);
  ASSERT_EQ(state->find(uuidof<IIMDataRouteReceiver>())->sink->QueryInterface(receiver.Put()), S_OK);

  handler.reset();
  EXPECT_TRUE(state->registered.empty());
  // Unregistering follows a fixed order: receiver, reader, notice sink.
  EXPECT_EQ(state->unregistered,
            (std::vector<GUID>{uuidof<IIMDataRouteReceiver>(), uuidof<IIMMsgChainReader>(), uuidof<IIMSysMsgSink>()}));

  // Kernel still holds the sinks: what reaches them now changes nothing.
  EXPECT_EQ(noticeSink->OnSysMsg(Notice(1, 5).get()), S_OK);
  EXPECT_EQ(noticeSink->OnSysMsg(Notice(2, 6).get()), S_OK);
  const ComPtr<IBaseArray> items = NewArray();
  ComPtr<IBaseData> item;
  (void)items->CreateData(item.Put());
  (void)item->SetData(u"iMsgData", Notice(1, 7).get());
  EXPECT_EQ(reader->OnMsgTaken(BStr(u"system").get(), BStr(u"imsysmsg").get(), nullptr, items.get()), S_OK);
  const ComPtr<IBaseData> behaviour = NewData();
  (void)receiver->OnRouteData(u"system", NewSystemItem(5, u"imsysmsg"_s, nullptr).get(), behaviour.get());
  EXPECT_TRUE(route->routed.empty());
  EXPECT_TRUE(tips->shown.empty());
  EXPECT_TRUE(settings->played.empty());
}

TEST_F(SysMsgHandlerTest, ShowTypeOneQueuesTwoPopsUpOthersDoNothing) {
  auto handler = makeHandler();
  ComPtr<IIMSysMsgSink> sink;
  ASSERT_EQ(state->find(uuidof<IIMSysMsgSink>())->sink->QueryInterface(sink.Put()), S_OK);

  // The values on both sides of the two known show types are accepted and dropped.
  for (BYTE ignored : {BYTE(0), BYTE(3)}) EXPECT_EQ(sink->OnSysMsg(Notice(ignored, 1).get()), S_OK);
  EXPECT_TRUE(route->routed.empty());
  EXPECT_TRUE(tips->shown.empty());

  const ComPtr<IBaseData> popped = Notice(2, 8);
  EXPECT_EQ(sink->OnSysMsg(popped.get()), S_OK);
  ASSERT_EQ(tips->shown.size(), 1u);
  // The pop tip gets the very object that arrived, not a copy.
  EXPECT_EQ(tips->shown[0].record.get(), popped.get());
  EXPECT_TRUE(route->routed.empty());

  // Two notices with one id give two items with the same key.
  const ComPtr<IBaseData> first = Notice(1, 4000000000u);
  EXPECT_EQ(sink->OnSysMsg(first.get()), S_OK);
  EXPECT_EQ(sink->OnSysMsg(Notice(1, 4000000000u).get()), S_OK);
  ASSERT_EQ(route->routed.size(), 2u);
  for (const FakeRouteCenter::Routed& routed : route->routed) {
    EXPECT_EQ(routed.route, u"system"_s);
    EXPECT_EQ(Str(routed.item.get(), u"key"), u"4000000000"_s);
    EXPECT_EQ(Str(routed.item.get(), u"maintype"), u"system"_s);
    EXPECT_EQ(Str(routed.item.get(), u"subtype"), u"imsysmsg"_s);
    ASSERT_TRUE(routed.behaviour);
    // The flags must be present and FALSE, since Flag gives 2 for one left unwritten. No receiver
    // is connected to the route centre in this test, so they are as the handler set them.
    for (LPCWSTR flag :
         {u"bMsgBehavior_ShowTip", u"bMsgBehavior_PlaySound", u"bMsgBehavior_AddTray", u"bMsgBehavior_Dispose"})
      EXPECT_EQ(Flag(routed.behaviour.get(), flag), FALSE) << QString::fromUtf16(flag).toStdString();
  }
  ComPtr<IBaseData> carried;
  // The original notice travels inside the item, which is where the reader sink finds it later.
  ASSERT_EQ(route->routed[0].item->GetData(u"iMsgData", carried.Put()), S_OK);
  EXPECT_EQ(Str(carried.get(), u"strTitle"), u"公告"_s);
}

TEST_F(SysMsgHandlerTest, WithoutRouteCentreAQueuedNoticeIsDropped) {
  state->services.erase(uuidof<IIMDataRouteCenter>().ToString());
  auto handler = makeHandler();
  ComPtr<IIMSysMsgSink> sink;
  ASSERT_EQ(state->find(uuidof<IIMSysMsgSink>())->sink->QueryInterface(sink.Put()), S_OK);
  EXPECT_EQ(sink->OnSysMsg(Notice(1, 3).get()), S_OK);
  EXPECT_TRUE(route->routed.empty());
  // There is no fallback: a notice meant for the queue does not pop up instead.
  EXPECT_TRUE(tips->shown.empty());
}

// A routed system notice asks for its sound: the user's switches decide, and the system sound
// is the one played.
TEST_F(SysMsgHandlerTest, RoutedNoticePlaysTheSystemSoundUnlessTheUserSilencedIt) {
  struct Case {
    const char* name;
    std::optional<BOOL> closeAll;
    std::optional<BOOL> sysMsgStatus;
    bool served;
    bool plays;
    // TRUE means that the handler has settled the question of the sound, not that one was played.
    BOOL flag;
  };
  // Switches that were never stored count as on, and closing all sounds wins over the system
  // switch. A silenced sound still sets the flag to TRUE; only without the settings service does
  // it stay FALSE.
  const Case cases[] = {
      {"switches not stored", {}, {}, true, true, TRUE},         {"both switches on", FALSE, TRUE, true, true, TRUE},
      {"all sounds off", TRUE, TRUE, true, false, TRUE},         {"system sound off", FALSE, FALSE, true, false, TRUE},
      {"no settings service", FALSE, TRUE, false, false, FALSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new object per case, since a switch stored by the previous case would otherwise remain. It
    // replaces the one filled by the fixture, so the sound files are set again.
    settings = FakeSetting::Make();
    (void)settings->sound->SetStr(u"bsBuddyMsgFile", u"/skin/Sound/msg.wav");
    (void)settings->sound->SetStr(u"bsSysMsgFile", u"/skin/Sound/system.wav");
    if (test.closeAll) (void)settings->sound->SetBool(u"bCloseAll", *test.closeAll);
    if (test.sysMsgStatus) (void)settings->sound->SetBool(u"bSysMsgStatus", *test.sysMsgStatus);
    state->services.erase(uuidof<IHomedeckSetting>().ToString());
    if (test.served) state->serve<IHomedeckSetting>(settings.get());
    route->routed.clear();

    auto handler = makeHandler();
    routeThroughBehaviour();
    ComPtr<IIMSysMsgSink> sink;
    ASSERT_EQ(state->find(uuidof<IIMSysMsgSink>())->sink->QueryInterface(sink.Put()), S_OK);
    EXPECT_EQ(sink->OnSysMsg(Notice(1, 77).get()), S_OK);

    ASSERT_EQ(route->routed.size(), 1u);
    EXPECT_EQ(settings->played,
              test.plays ? std::vector<QString>{u"/skin/Sound/system.wav"_s} : std::vector<QString>{});
    if (test.served) {
      // The sound settings are read once per notice, and for the own account.
      EXPECT_EQ(settings->soundUins, std::vector<DWORD>{state->self});
    }
    EXPECT_EQ(Flag(route->routed[0].behaviour.get(), u"bMsgBehavior_PlaySound"), test.flag);
    // The other behaviours are not Homedeck's to decide.
    EXPECT_EQ(Flag(route->routed[0].behaviour.get(), u"bMsgBehavior_ShowTip"), FALSE);
    // The route centre holds its own reference to this case's sink, so it is cleared along with
    // the handler before the next case connects a new one.
    handler.reset();
    route->receiver.reset();
  }
}

TEST_F(SysMsgHandlerTest, BehaviourQuestionsOutsideItsSoundAreLeftAlone) {
  // Called directly here, without going through a registered sink, so that the untouched flag can
  // be seen.
  CSysMsgHandler handler(std::make_unique<FakeEventCore>(state));
  struct Case {
    LPCWSTR mainType;
    LPCWSTR subType;
    LPCWSTR behaviour;
    BOOL flag;  // 2: left untouched
  };
  // Only a subtype of "imsysmsg" together with the sound question gets an answer; a null subtype
  // is accepted and left alone. The last row is answered with TRUE, yet nothing is played, because
  // the main type is not "system".
  const Case cases[] = {
      {u"buddy", u"ccmsg", u"bMsgBehavior_PlaySound", 2},
      {u"system", u"3", u"bMsgBehavior_PlaySound", 2},
      {u"system", u"imsysmsg", u"bMsgBehavior_ShowTip", 2},
      {u"system", nullptr, u"bMsgBehavior_PlaySound", 2},
      // An "imsysmsg" item of another main type is settled without a sound.
      {u"group", u"imsysmsg", u"bMsgBehavior_PlaySound", TRUE},
  };
  for (const Case& test : cases) {
    BOOL flag = 2;
    EXPECT_EQ(handler.QueryMsgBehavior(test.mainType, test.subType, u"1", test.behaviour, &flag, nullptr), S_OK);
    EXPECT_EQ(flag, test.flag) << QString::fromUtf16(test.mainType).toStdString();
  }
  EXPECT_TRUE(settings->played.empty());
}

TEST_F(SysMsgHandlerTest, TakenSystemNoticesPopUpInOrder) {
  auto handler = makeHandler();
  ComPtr<IIMMsgChainReader> reader;
  ASSERT_EQ(state->find(uuidof<IIMMsgChainReader>())->sink->QueryInterface(reader.Put()), S_OK);

  const ComPtr<IBaseArray> items = NewArray();
  for (DWORD id : {31u, 32u, 33u}) {
    ComPtr<IBaseData> item;
    (void)items->CreateData(item.Put());
    // Show type 1 would send an arriving notice to the queue. On this path it has been taken from
    // there, so it pops up and is not queued again.
    const ComPtr<IBaseData> notice = Notice(1, id);
    (void)item->SetData(u"iMsgData", notice.get());
  }
  // Main type and subtype must both match; one right and one wrong, in either combination, shows
  // nothing.
  EXPECT_EQ(reader->OnMsgTaken(BStr(u"system").get(), BStr(u"3").get(), nullptr, items.get()), S_OK);
  EXPECT_EQ(reader->OnMsgTaken(BStr(u"buddy").get(), BStr(u"imsysmsg").get(), nullptr, items.get()), S_OK);
  EXPECT_TRUE(tips->shown.empty());

  // The key names only notice 31, but all three items pop up: the handler goes through the whole
  // array and does not filter by key.
  EXPECT_EQ(reader->OnMsgTaken(BStr(u"system").get(), BStr(u"imsysmsg").get(), BStr(u"31").get(), items.get()), S_OK);
  ASSERT_EQ(tips->shown.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    DWORD id = 0;
    (void)tips->shown[i].record->GetDword(u"dwMsgID", &id);
    // Identifiers 31, 32 and 33 in this order prove that the array's order is kept.
    EXPECT_EQ(id, 31u + i);
  }
}

}  // namespace

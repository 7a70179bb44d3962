// The sound filter and the message chain filter over a table of routed items: which answers
// they settle, which sounds play, what is queued, announced and shown.
#include <gtest/gtest.h>

#include "common/time_util.h"
#include "interfaces/contact_info.h"
#include "interfaces/data_route.h"
#include "interfaces/im_center.h"
#include "notice_fakes.h"
#include "notices/msg_filters.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace notices_test;
using sundrix::notices::CMsgChainFilter;
using sundrix::notices::CSoundFilter;
using sundrix::notices::CutNoticeText;

namespace {

// SetUp installs this as the server time, and the tests stamp message packs relative to it. A pack
// stamped with exactly this value still counts as new, while one second less (1'699'999'999)
// counts as old, so the sound table checks the boundary itself.
constexpr DWORD kSyncTime = 1'700'000'000;

// One routed item as the filters receive it: an outer data object holding the key, the subtype and
// a nested facts object under "iMsgData". The main type is not stored in the data, so it reaches a
// filter only as a separate argument.
struct Item {
  QString mainType, subType, key;
  ComPtr<IBaseData> data = NewData();
  // Tests fill this after construction. That works because the outer data refers to this same
  // object, so it must not be replaced once the constructor has run.
  ComPtr<IBaseData> facts = NewData();

  // The parameters are moved from before the body runs, so the body has to read the members.
  // Reading main, sub or k there would give unspecified, probably empty, strings.
  Item(QString main, QString sub, QString k) : mainType(std::move(main)), subType(std::move(sub)), key(std::move(k)) {
    data->SetStr(u"key", BaseData::Wide(key));
    data->SetStr(u"subtype", BaseData::Wide(subType));
    data->SetData(u"iMsgData", facts.get());
  }
  // An item on which this is never called has no "iMsgPack" entry, which is a case of its own in
  // the sound table. The cast makes the stored pointer match the interface id passed beside it.
  void withPack(DWORD time) {
    const auto pack = FakePack::Make(time);
    data->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), static_cast<IIMMsgPack*>(pack.get()));
  }
};

// The answer to one question, or -1 when the filter left it as it was.
template <typename Filter>
int Ask(Filter* filter, const Item& item, const QString& behavior) {
  // 7 is neither TRUE nor FALSE, so an untouched answer can be told from a written FALSE: FALSE
  // comes back as 0, an answer left alone as -1.
  BOOL answer = 7;
  // The call has to return S_OK even for questions the filter does not answer, so only the answer
  // variable shows whether it took a position.
  EXPECT_EQ(filter->QueryMsgBehavior(BaseData::Wide(item.mainType), BaseData::Wide(item.subType),
                                     BaseData::Wide(item.key), BaseData::Wide(behavior), &answer, item.data.get()),
            S_OK);
  return answer == 7 ? -1 : int(answer);
}

// Runs the real filters against fakes handed out by a service table. gtest builds a new fixture
// for each test, so recorded calls and removed services do not carry over, though state kept in
// process-wide variables does.
class FiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a core that
    // failed to start.
    ASSERT_TRUE(core.ready());
    // These names turn up in the expected notice texts, for example "老师(10000)" for the own
    // account and "张三(20001)" for the sender.
    testing_ui::State().contacts[kSelf] = {u"老师"_s, 0};
    testing_ui::State().contacts[20001] = {u"张三"_s, 0};
    TimeUtil::SetServerTime(kSyncTime, true, 0);
    services.add(uuidof<IHomedeckSetting>(), static_cast<IHomedeckSetting*>(settings.get()));
    services.add(uuidof<IHomedeckMgr>(), static_cast<IHomedeckMgr*>(homedeck.get()));
    services.add(uuidof<ITrayMgr>(), tray.get());
    services.add(uuidof<IIMMsgChainMgr>(), chains.get());
    services.add(uuidof<IGiftMgr>(), gifts.get());
    services.add(uuidof<IPopTipMgr>(), tips.get());
    // The own account and the contacts' names come from the core.
    services.add(uuidof<IIMCenter>(), core.core().service<IIMCenter>().get());
    services.add(uuidof<IContactInfoCore>(), core.core().service<IContactInfoCore>().get());
    // Some tests remove a service after this point and expect the filters to notice, so a filter
    // has to look its services up at the time of use rather than keep them from here.
    sound->SetServiceSource(services.source());
    chain->SetServiceSource(services.source());
  }

  // Members are destroyed in reverse order of declaration: the two filters go first, then the
  // fakes and the table, and the core last. Keep the core on top so that it outlives whatever uses
  // it.
  testing_ui::UiCore core{kSelf};
  ServiceTable services;
  ComPtr<FakeHomedeckSetting> settings = SoundSettings();
  ComPtr<FakeHomedeck> homedeck = FakeHomedeck::Make();
  ComPtr<FakeTray> tray = FakeTray::Make();
  ComPtr<FakeChains> chains = FakeChains::Make();
  ComPtr<FakeGifts> gifts = FakeGifts::Make();
  ComPtr<FakePopTips> tips = FakePopTips::Make();
  ComPtr<CSoundFilter> sound = CSoundFilter::Make();
  ComPtr<CMsgChainFilter> chain = CMsgChainFilter::Make();
};

// Each row pairs the filter's answer with the file it plays. All PlaySound rows expect 1 even when
// nothing is heard, because silence is also a decision; the other behaviors expect -1.
TEST_F(FiltersTest, SoundFilterPlaysTheConfiguredFileOfEachKindAndAlwaysSettlesTheSound) {
  enum class Pack { None, New, Old };
  struct Case {
    QString mainType, subType, behavior;
    Pack pack;
    BOOL closeAll;
    int answer;
    QString played;  // empty: nothing plays
  } const cases[] = {
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, FALSE, 1, u"Sound\\msg.wav"_s},
      {u"buddy"_s, u"tempmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, FALSE, 1, {}},
      {u"group"_s, u"groupmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, FALSE, 1, u"Sound\\msg.wav"_s},
      {u"discuss"_s, u"discussmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, FALSE, 1, u"Sound\\msg.wav"_s},
      {u"system"_s, u"imsysmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, FALSE, 1, u"Sound\\system.wav"_s},
      {u"mobile"_s, u"ccmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, FALSE, 1, {}},
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::New, TRUE, 1, {}},   // all sounds closed
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::Old, FALSE, 1, {}},  // before the last sync
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_PlaySound"_s, Pack::None, FALSE, 1, {}},
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_ShowTip"_s, Pack::New, FALSE, -1, {}},
      {u"system"_s, u"imsysmsg"_s, u"bMsgBehavior_Dispose"_s, Pack::New, FALSE, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.mainType + u'/' + c.subType + u' ' + c.behavior).toStdString());
    // The settings fake is shared by all rows, so its record is emptied before each one; otherwise
    // a sound from an earlier row would fail a silent row.
    settings->played.clear();
    (void)settings->sound->SetBool(u"bCloseAll", c.closeAll);
    Item item(c.mainType, c.subType, u"20001"_s);
    // None adds no pack at all, Old is stamped one second before the sync time, and New exactly at
    // it.
    if (c.pack != Pack::None) item.withPack(c.pack == Pack::Old ? kSyncTime - 1 : kSyncTime);
    EXPECT_EQ(Ask(sound.get(), item, c.behavior), c.answer);
    // An empty file name has to become an empty list. A list holding one empty string would mean
    // that a sound without a name was played.
    EXPECT_EQ(settings->played, c.played.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.played});
  }
  // The key is the number the settings are asked for.
  ASSERT_FALSE(settings->soundUins.empty());
  // Unlike the played files, this list is not cleared between rows, so its front belongs to the
  // first request made in the loop.
  EXPECT_EQ(settings->soundUins.front(), 20001u);
}

TEST_F(FiltersTest, SoundFilterWithoutSettingsServiceStillSettlesTheSound) {
  services.remove(uuidof<IHomedeckSetting>());
  Item item(u"buddy"_s, u"ccmsg"_s, u"20001"_s);
  // The pack is newer than the sync time and would normally play, so the silence below can only
  // come from the missing service.
  item.withPack(kSyncTime + 5);
  EXPECT_EQ(Ask(sound.get(), item, u"bMsgBehavior_PlaySound"_s), 1);
  EXPECT_TRUE(settings->played.empty());
}

// Queuing (pushed) and announcing in the tray (pending) are checked separately. Disposing of a
// system message does both at once, while a buddy message is queued by Dispose and announced by
// AddTray.
TEST_F(FiltersTest, ChainFilterQueuesAnnouncesOrLeavesEachItem) {
  struct Case {
    QString mainType, subType, behavior;
    bool withdrawn;
    int answer;
    // Entries read "mainType/subType/key". The loop uses key 7 for every item, hence
    // "buddy/ccmsg/7".
    std::vector<QString> pushed, pending;
  } const cases[] = {
      {u"system"_s,
       u"imsysmsg"_s,
       u"bMsgBehavior_Dispose"_s,
       false,
       1,
       {u"system/imsysmsg/7"_s},
       {u"system/imsysmsg/7"_s}},
      {u"system"_s, u"imsysmsg"_s, u"bMsgBehavior_AddTray"_s, false, 1, {}, {u"system/imsysmsg/7"_s}},
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_Dispose"_s, false, 1, {u"buddy/ccmsg/7"_s}, {}},
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_AddTray"_s, false, 1, {}, {u"buddy/ccmsg/7"_s}},
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_PlaySound"_s, false, -1, {}, {}},
      {u"group"_s, u"teachmsg"_s, u"bMsgBehavior_Dispose"_s, false, 1, {u"group/teachmsg/7"_s}, {}},
      // A withdrawn teaching notice gets no answer at all.
      {u"group"_s, u"teachmsg"_s, u"bMsgBehavior_Dispose"_s, true, -1, {}, {}},
      {u"group"_s, u"teachmsg"_s, u"bMsgBehavior_AddTray"_s, true, -1, {}, {}},
      {u"group"_s, u"teachmsg"_s, u"bMsgBehavior_PlaySound"_s, true, -1, {}, {}},
      // The platform's own notices are shown, never queued.
      {u"system"_s, u"AskMsg"_s, u"bMsgBehavior_Dispose"_s, false, -1, {}, {}},
      {u"system"_s, u"AnswerMsg"_s, u"bMsgBehavior_AddTray"_s, false, -1, {}, {}},
      {u"system"_s, u"PresentGiftMsg"_s, u"bMsgBehavior_Dispose"_s, false, -1, {}, {}},
      {u"system"_s, u"DepositMsg"_s, u"bMsgBehavior_AddTray"_s, false, -1, {}, {}},
      // Every item's tip is settled, also when nothing is shown.
      {u"buddy"_s, u"ccmsg"_s, u"bMsgBehavior_ShowTip"_s, false, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.mainType + u'/' + c.subType + u' ' + c.behavior).toStdString());
    // The fakes collect across rows, so all three records are emptied before each question.
    chains->pushed.clear();
    chains->items.clear();
    tray->pending.clear();
    Item item(c.mainType, c.subType, u"7"_s);
    // Marks the item as withdrawn. Only the rows with the flag set carry this entry, so the same
    // group/teachmsg item can be compared with and without it.
    if (c.withdrawn) item.data->SetStr(u"DELETE_teachmsg", u"DELETE_teachmsg");
    EXPECT_EQ(Ask(chain.get(), item, c.behavior), c.answer);
    EXPECT_EQ(chains->pushed, c.pushed);
    EXPECT_EQ(tray->pending, c.pending);
    if (!c.pushed.empty()) {
      // Compares addresses, so queuing a copy with equal contents would fail. The check on
      // c.pushed above keeps front() from being called on an empty list.
      EXPECT_EQ(chains->items.front(), item.data.get());  // the item itself is queued
    }
  }
  // These records are not cleared in the loop, so the two checks cover every row, including the
  // ShowTip row that is answered with 1.
  EXPECT_TRUE(homedeck->notices.empty());
  EXPECT_TRUE(tips->shown.empty());
}

TEST(NoticeText, KeepsFifteenCharactersAndCutsLongerOnes) {
  // Exactly 15 characters, the longest text that stays whole.
  EXPECT_EQ(CutNoticeText(u"一二三四五六七八九十一二三四五"_s), u"一二三四五六七八九十一二三四五"_s);
  // With 16 characters the first 15 are kept and three dots follow, so the result may be longer
  // than the limit.
  EXPECT_EQ(CutNoticeText(u"一二三四五六七八九十一二三四五六"_s), u"一二三四五六七八九十一二三四五..."_s);
  EXPECT_EQ(CutNoticeText(QString()), QString());
  // A character outside the basic plane is never split.
  const QString wide = u"12345678901234"_s + QString::fromUcs4(U"\U0001F600") + u"x"_s;
  // The input has 14 digits, a character stored as two UTF-16 units, and an x: 17 units in all. A
  // cut after 15 units would fall inside the pair, so the whole character is dropped and 14 digits
  // remain before the dots.
  EXPECT_EQ(CutNoticeText(wide), u"12345678901234..."_s);
}

TEST_F(FiltersTest, QuestionAndAnswerNoticesGoToTheMainWindowWithCutTexts) {
  Item ask(u"system"_s, u"AskMsg"_s, u"1"_s);
  // 17 characters, so the notice has to show the first 15 and three dots.
  ask.facts->SetStr(u"strQuestionDesc", u"一二三四五六七八九十一二三四五六七");
  ask.facts->SetDword(u"dwAskerUin", 20001);
  EXPECT_EQ(Ask(chain.get(), ask, u"bMsgBehavior_ShowTip"_s), 1);

  struct Case {
    // Selects the wording: 1 says the question is being followed, 2 quotes the reply, and 3 gives
    // an empty text but still opens a notice.
    BYTE flag;
    QString text, button;
  } const answers[] = {
      {1, u"老师，您好\r\n张三已经关注了您的提问：\"茅台能买吗\"\r\n"_s, u"确定"_s},
      {2,
       u"老师，您好\r\n张三回答了您的提问：\"茅台能买吗\"，\r\n回答内容：\"一二三四五六七八九十一二三四五...\"，快点查看吧！"_s,
       u"查看"_s},
      {3, QString(), u"确定"_s},
  };
  for (const Case& c : answers) {
    Item answer(u"system"_s, u"AnswerMsg"_s, u"1"_s);
    answer.facts->SetStr(u"strQuestionDesc", u"茅台能买吗");
    // 16 characters, one over the limit. Only the notice for flag 2 quotes this text, so the cut
    // shows up there alone.
    answer.facts->SetStr(u"strProcessDesc", u"一二三四五六七八九十一二三四五六");
    answer.facts->SetDword(u"dwProcessUin", 20001);
    answer.facts->SetByte(u"btProcessFlg", c.flag);
    EXPECT_EQ(Ask(chain.get(), answer, u"bMsgBehavior_ShowTip"_s), 1);
  }

  // The question was asked first and takes index 0; the three answers follow in table order, which
  // is why the loop below compares notices[i + 1] with answers[i]. The fatal check protects that
  // indexing.
  ASSERT_EQ(homedeck->notices.size(), 4u);
  EXPECT_EQ(homedeck->notices[0].caption, u"问股中心"_s);
  EXPECT_EQ(homedeck->notices[0].text,
            u"老师，您好\r\n张三提了个问题：\"一二三四五六七八九十一二三四五...\"，快点查看吧！"_s);
  EXPECT_EQ(homedeck->notices[0].button, u"查看"_s);
  EXPECT_EQ(homedeck->notices[0].kind, 1);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(int(answers[i].flag));
    EXPECT_EQ(homedeck->notices[i + 1].caption, u"答股中心"_s);
    EXPECT_EQ(homedeck->notices[i + 1].text, answers[i].text);
    EXPECT_EQ(homedeck->notices[i + 1].button, answers[i].button);
    EXPECT_EQ(homedeck->notices[i + 1].kind, 2);
  }
  EXPECT_TRUE(tips->shown.empty());
}

// The only test that opens gift and deposit notices, so the process-wide ids start here.
TEST_F(FiltersTest, GiftAndDepositNoticesBecomePromptsWithTheirOwnIds) {
  gifts->catalogue[5] = u"鲜花"_s;
  // Gift 6 exists only among the spare records, so the catalogue lookup fails and the name has to
  // come from the second lookup.
  gifts->spare[6] = u"金牛"_s;
  const auto gift = [&](DWORD giftId, WORD count) {
    Item item(u"system"_s, u"PresentGiftMsg"_s, u"1"_s);
    item.facts->SetDword(u"dwGroupId", 300);
    item.facts->SetDword(u"dwOperatorId", 20001);
    item.facts->SetDword(u"dwGiftId", giftId);
    item.facts->SetWord(u"wGiftCount", count);
    EXPECT_EQ(Ask(chain.get(), item, u"bMsgBehavior_ShowTip"_s), 1);
  };
  gift(5, 3);
  gift(6, 1);
  Item deposit(u"system"_s, u"DepositMsg"_s, u"1"_s);
  // Above 2147483647, the largest signed 32-bit value, so the expected text also proves that the
  // amount is printed as unsigned.
  deposit.facts->SetDword(u"dwZVMoney", 3000000000u);
  EXPECT_EQ(Ask(chain.get(), deposit, u"bMsgBehavior_ShowTip"_s), 1);
  // Without the gift service: no name, no link, and the next id all the same.
  services.remove(uuidof<IGiftMgr>());
  gift(5, 2);

  // Order of the entries: gift 5, gift 6, the deposit, then gift 5 again without the gift service.
  ASSERT_EQ(tips->shown.size(), 4u);
  const FakePopTips::Notice& first = tips->shown[0];
  EXPECT_EQ(first.id, 1u);
  EXPECT_EQ(first.showType, 2);
  EXPECT_EQ(first.title, u"礼物中心"_s);
  EXPECT_EQ(first.text, u"张三(20001)送给您礼物,鲜花(数量:3)"_s);
  EXPECT_EQ(first.link, u"https://gifts.example/detail"_s);
  EXPECT_EQ(tips->shown[1].id, 2u);
  EXPECT_EQ(tips->shown[1].text, u"张三(20001)送给您礼物,金牛(数量:1)"_s);
  // Deposits are numbered apart from gifts: the deposit gets 65536, and the gift opened after it
  // continues with 3.
  EXPECT_EQ(tips->shown[2].id, 65536u);
  EXPECT_EQ(tips->shown[2].title, u"充值中心"_s);
  EXPECT_EQ(tips->shown[2].text, u"老师(10000)您好，您已经充值成功，当前Zorvik币：3000000000。"_s);
  EXPECT_EQ(tips->shown[2].link, u"https://gifts.example/deposit"_s);
  EXPECT_EQ(tips->shown[3].id, 3u);
  // The sentence keeps its shape when the name is unknown, so the comma is followed directly by
  // the count.
  EXPECT_EQ(tips->shown[3].text, u"张三(20001)送给您礼物,(数量:2)"_s);
  EXPECT_TRUE(tips->shown[3].link.isEmpty());
}

TEST_F(FiltersTest, RoutedItemsReachTheFilterOnlyBetweenStartAndStop) {
  ComPtr<IUnknown> provider;
  // An unsupported extension has to fail and leave the output pointer null, not merely return an
  // error.
  EXPECT_EQ(chain->GetExtension(uuidof<IMsgBehaviorQuery>(), GUID_NULL, nullptr, provider.Put()), E_FAIL);
  EXPECT_EQ(provider, nullptr);
  ASSERT_EQ(chain->GetExtension(uuidof<IIMDataRouteReceiver>(), GUID_NULL, nullptr, provider.Put()), S_OK);
  const auto receiver = provider.As<IIMDataRouteReceiver>();
  ASSERT_TRUE(receiver);

  // Builds a new item and a new answer object on each call, so a result cannot be left over from
  // an earlier one.
  const auto route = [&] {
    Item item(u"system"_s, u"imsysmsg"_s, u"9"_s);
    const ComPtr<IBaseData> answer = NewData();
    // No route centre runs here: the helper settles the answer and then cannot pass it on.
    (void)receiver->OnRouteData(u"system", item.data.get(), answer.get());
    BOOL disposed = FALSE;
    // A missing answer and a stored FALSE both count as not disposed, so the helper returns true
    // only if the filter settled the question with TRUE.
    return SUCCEEDED(answer->GetBool(u"bMsgBehavior_Dispose", &disposed)) && disposed;
  };
  EXPECT_FALSE(route());
  ASSERT_EQ(chain->OnStart(), S_OK);
  EXPECT_TRUE(route());
  EXPECT_EQ(chains->pushed, std::vector<QString>{u"system/imsysmsg/9"_s});
  ASSERT_EQ(chain->OnStop(), S_OK);
  EXPECT_FALSE(route());
  // Still the one entry from the started phase: the item routed after OnStop added nothing.
  EXPECT_EQ(chains->pushed.size(), 1u);

  // The component manager reaches both filters through IIMObject.
  for (IUnknown* filter : {static_cast<IUnknown*>(static_cast<IMsgBehaviorQuery*>(chain.get())),
                           static_cast<IUnknown*>(static_cast<IMsgBehaviorQuery*>(sound.get()))}) {
    ComPtr<IIMObject> object;
    EXPECT_EQ(filter->QueryInterface(uuidof<IIMObject>(), object.PutVoid()), S_OK);
    ComPtr<IIMComponent> component;
    EXPECT_EQ(filter->QueryInterface(uuidof<IIMComponent>(), component.PutVoid()), S_OK);
  }
}

}  // namespace

// The message behaviour helper: which behaviours it asks its source for, which flags it sets
// in the answer, and how it behaves once cleared.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "interfaces/data_route.h"
#include "kernel/web/msg_behavior.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// Answers TRUE for the behaviour names it is given and records every question.
class FakeSource : public ComObject<FakeSource, SingleThreadCount, IMsgBehaviorQuery> {
 public:
  explicit FakeSource(QStringList wanted) : m_wanted(std::move(wanted)) {}
  // Stores each question before answering it, so a test can check both which behaviours were asked
  // and in what order. The three last* fields keep only the latest call's values.
  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                           IBaseData*) override {
    const QString name = QString::fromUtf16(behavior);
    asked << name;
    lastMainType = QString::fromUtf16(mainType);
    lastSubType = QString::fromUtf16(subType);
    lastKey = QString::fromUtf16(key);
    *value = m_wanted.contains(name);
    return S_OK;
  }
  QStringList asked;
  QString lastMainType, lastSubType, lastKey;

 private:
  QStringList m_wanted;

 private:
  // Private, so the object can't be placed on the stack or deleted directly; its life follows the
  // reference count.
  ~FakeSource() = default;
};

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  return data;
}

// The two fields come back as the source's key and subType arguments, which the first test checks
// through lastKey and lastSubType.
ComPtr<IBaseData> Item() {
  ComPtr<IBaseData> item = NewData();
  item->SetStr(u"key", u"10001");
  item->SetStr(u"subtype", u"ccmsg");
  return item;
}

// Listed in the order the helper asks, since asked is compared with a slice of this list, order
// included.
const QStringList kAll = {u"bMsgBehavior_PlaySound"_s, u"bMsgBehavior_ShowTip"_s, u"bMsgBehavior_Dispose"_s,
                          u"bMsgBehavior_AddTray"_s};

}  // namespace

TEST(MsgBehaviorHelper, SetsOnlyTheFlagsTheSourceWantsAndKeepsSettledOnes) {
  CMsgBehaviorHelper helper;
  auto source = FakeSource::Make(QStringList{u"bMsgBehavior_AddTray"_s});
  helper.SetConfig(source.get());
  const ComPtr<IBaseData> item = Item();
  const ComPtr<IBaseData> answer = NewData();
  // Settled in advance with a value the source would deny: it wants only the tray flag. A repeated
  // question would show up in asked.
  answer->SetBool(u"bMsgBehavior_PlaySound", TRUE);

  // No route centre runs in this test: the flags are settled, then passing on fails.
  EXPECT_EQ(helper.QueryMsgBehavior(u"buddy", item.get(), answer.get()), E_FAIL);

  EXPECT_EQ(source->asked, kAll.mid(1));  // the settled sound flag is not asked again
  EXPECT_EQ(source->lastMainType, u"buddy"_s);
  EXPECT_EQ(source->lastSubType, u"ccmsg"_s);
  EXPECT_EQ(source->lastKey, u"10001"_s);
  BOOL value = FALSE;
  EXPECT_TRUE(SUCCEEDED(answer->GetBool(u"bMsgBehavior_PlaySound", &value)) && value);
  EXPECT_TRUE(SUCCEEDED(answer->GetBool(u"bMsgBehavior_AddTray", &value)) && value);
  // The source was asked about these two and answered FALSE, so they are probed by type and not
  // read as flags.
  EXPECT_EQ(answer->IsType(u"bMsgBehavior_ShowTip", 0), S_OK);
  EXPECT_EQ(answer->IsType(u"bMsgBehavior_Dispose", 0), S_OK);
  // A helper must accept losing its source first and being cleared afterwards.
  helper.SetConfig(nullptr);
  helper.Clear();
}

TEST(MsgBehaviorHelper, RecognisesOnlyTheFiveMainTypes) {
  struct Case {
    const char16_t* route;
    bool asked;
  };
  // The match is exact and case-sensitive: "Buddy" is as unknown as "dyj" or an empty type.
  const Case cases[] = {{u"buddy", true},  {u"group", true}, {u"discuss", true}, {u"system", true},
                        {u"mobile", true}, {u"dyj", false},  {u"Buddy", false},  {u"", false}};
  for (const Case& c : cases) {
    CMsgBehaviorHelper helper;
    auto source = FakeSource::Make(kAll);
    helper.SetConfig(source.get());
    const ComPtr<IBaseData> answer = NewData();
    // E_FAIL comes back in all eight cases, so the return value can't tell a known type from an
    // unknown one; the recorded questions and the flag count do that. The temporary Item() lives
    // until the call ends, which keeps its raw pointer valid.
    EXPECT_EQ(helper.QueryMsgBehavior(c.route, Item().get(), answer.get()), E_FAIL)
        << QString::fromUtf16(c.route).toStdString();
    EXPECT_EQ(!source->asked.isEmpty(), c.asked) << QString::fromUtf16(c.route).toStdString();
    // Starts at -1 so that a count that was never written can't pass for 0.
    INT count = -1;
    ASSERT_TRUE(SUCCEEDED(answer->GetCount(&count)));
    EXPECT_EQ(count, c.asked ? 4 : 0);
  }
}

TEST(MsgBehaviorHelper, MissingPiecesAreRefusedWithoutTouchingTheAnswer) {
  CMsgBehaviorHelper helper;
  const ComPtr<IBaseData> answer = NewData();
  // Must run before SetConfig, as it covers a helper that has never had a source.
  EXPECT_EQ(helper.QueryMsgBehavior(u"buddy", Item().get(), answer.get()), E_NOINTERFACE);  // no source
  auto source = FakeSource::Make(kAll);
  helper.SetConfig(source.get());
  EXPECT_EQ(helper.QueryMsgBehavior(u"buddy", nullptr, answer.get()), E_NOINTERFACE);
  EXPECT_EQ(helper.QueryMsgBehavior(u"buddy", Item().get(), nullptr), E_NOINTERFACE);
  // The source is set by now, so an empty list shows that a null item or answer is caught before
  // the first question.
  EXPECT_TRUE(source->asked.isEmpty());
  INT count = -1;
  ASSERT_TRUE(SUCCEEDED(answer->GetCount(&count)));
  EXPECT_EQ(count, 0);
}

TEST(MsgBehaviorHelper, SourceReferencesAndClearedQueryObject) {
  auto source = FakeSource::Make(kAll);
  // Declared outside the block so that it outlives the helper and can be called after it is gone.
  ComPtr<IIMDataRouteReceiver> receiver;
  {
    CMsgBehaviorHelper helper;
    helper.SetConfig(source.get());
    // Setting the same source again must not add a reference: a leaked one would make the count 3.
    helper.SetConfig(source.get());
    EXPECT_EQ(source->RefCount(), 2u);  // ours and exactly one of the helper's
    receiver = helper.GetQueryObject();
    ASSERT_TRUE(receiver);
    // The receiver forwards a routed item (answer passed as the extra object).
    const ComPtr<IBaseData> answer = NewData();
    // The same E_FAIL as a direct query, which shows the call got through to the helper.
    EXPECT_EQ(receiver->OnRouteData(u"group", Item().get(), answer.get()), E_FAIL);
    EXPECT_EQ(source->asked.size(), 4);
    helper.Clear();
    // Clear gives up the helper's reference at once, without waiting for the destructor.
    EXPECT_EQ(source->RefCount(), 1u);
    EXPECT_EQ(helper.GetQueryObject(), nullptr);
  }
  // A route that kept the query object reaches nobody.
  const ComPtr<IBaseData> answer = NewData();
  // S_OK now, where the live helper gave E_FAIL, and the total stays at 4 instead of growing to 8.
  EXPECT_EQ(receiver->OnRouteData(u"group", Item().get(), answer.get()), S_OK);
  EXPECT_EQ(source->asked.size(), 4);
}

/*
 * Drives message chains through the chain manager of a running services core and checks what
 * registered listeners hear. A test gets a chain by its three texts, adds, takes or closes, and
 * compares the recorded events with the sequence it expects. The events arrive during the calls
 * themselves, so they are read right afterwards without running an event loop. The core has to be
 * ready before the manager is fetched, and a listener must be registered before the first message
 * is added or it misses that event.
 */
#include <gtest/gtest.h>

#include <vector>

#include "services_core.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

// One notification flattened into values that stay readable after the call. For "taken" the number
// stays 0 and count is the number of messages handed over.
struct Event {
  QString what;
  QString mainType, subType, key;
  DWORD number = 0;
  DWORD count = 0;
};

// Implements both interfaces in one object, so additions, removals and takings land in a single
// vector and their relative order can be checked.
class Listener final : public ComObject<Listener, SingleThreadCount, IIMMsgChainSink, IIMMsgChainReader> {
 public:
  HRESULT OnMsgAdded(BSTR m, BSTR s, BSTR k, DWORD number, DWORD count) override {
    events.push_back({u"added"_s, ToQString(m), ToQString(s), ToQString(k), number, count});
    return S_OK;
  }
  HRESULT OnMsgRemoved(BSTR m, BSTR s, BSTR k, DWORD number, DWORD count) override {
    events.push_back({u"removed"_s, ToQString(m), ToQString(s), ToQString(k), number, count});
    return S_OK;
  }
  HRESULT OnMsgTaken(BSTR m, BSTR s, BSTR k, IBaseArray* messages) override {
    UINT count = 0;
    // A null array is recorded as a count of 0.
    if (messages) (void)messages->GetCount(&count);
    events.push_back({u"taken"_s, ToQString(m), ToQString(s), ToQString(k), 0, count});
    return S_OK;
  }
  std::vector<Event> events;

 private:
  ~Listener() = default;
};

// A registration filter: one "info" element with these texts (empty ones accept anything).
ComPtr<IBaseData> filter(const QString& mainType, const QString& subType) {
  ComPtr<IBaseData> config;
  EXPECT_TRUE(BaseData::CreateData(config.Put()));
  ComPtr<IBaseArray> info;
  // The array and its element are created inside their parent and handed back, so texts written
  // later reach config without a separate insert.
  config->CreateArray(u"info", info.Put());
  ComPtr<IBaseData> element;
  info->CreateData(element.Put());
  element->SetStr(u"maintype", BaseData::Wide(mainType));
  element->SetStr(u"subtype", BaseData::Wide(subType));
  return config;
}

ComPtr<IBaseData> message(const QString& subType, DWORD group = 0, const QString& deleteMark = {}) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  data->SetStr(u"subtype", BaseData::Wide(subType));
  ComPtr<IBaseData> payload;
  data->CreateData(u"iMsgData", payload.Put());
  // The group number sits in the nested payload, not beside the subtype.
  payload->SetDword(u"dwGroupId", group);
  // Written only when given, so an ordinary message lacks the field instead of carrying an empty
  // text.
  if (!deleteMark.isEmpty()) data->SetStr(u"DELETE_teachmsg", BaseData::Wide(deleteMark));
  return data;
}

class MsgChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_manager = m_core.service<IIMMsgChainMgr>();
    ASSERT_TRUE(m_manager);
  }
  // Registers one object at two points with the same filter. The casts choose the interface that
  // belongs to each uuid. A fatal failure in here leaves only this helper, not the calling test.
  void listen(Listener* listener, const QString& mainType, const QString& subType) {
    const ComPtr<IBaseData> config = filter(mainType, subType);
    ASSERT_TRUE(
        CsCmd::RegisterExtension(uuidof<IIMMsgChainSink>(), config.get(), static_cast<IIMMsgChainSink*>(listener)));
    ASSERT_TRUE(
        CsCmd::RegisterExtension(uuidof<IIMMsgChainReader>(), config.get(), static_cast<IIMMsgChainReader*>(listener)));
  }
  ComPtr<IMsgChain> chain(const QString& m, const QString& s, const QString& k) {
    ComPtr<IMsgChain> result;
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. After a
    // failure the result may be null.
    EXPECT_EQ(m_manager->GetChain(BStr(m).get(), BStr(s).get(), BStr(k).get(), result.Put()), S_OK);
    return result;
  }

  // Declared before the manager pointer, so that the pointer is released first and the core is
  // destroyed last.
  services_test::ServicesCore m_core;
  ComPtr<IIMMsgChainMgr> m_manager;
};

TEST_F(MsgChainTest, AddTakeAndTheChainLeavesItsManagerWhenEmpty) {
  const auto everything = Listener::Make();
  const auto otherGroup = Listener::Make();
  listen(everything.get(), {}, {});
  // This filter does not fit the "group" chain, so the listener must stay silent to the end.
  listen(otherGroup.get(), u"buddy"_s, {});
  const ComPtr<IMsgChain> group = chain(u"group"_s, u"groupmsg"_s, u"77"_s);
  DWORD first = 0, second = 0;
  ASSERT_EQ(group->AddMsg(message(u"groupmsg"_s).get(), &first), S_OK);
  ASSERT_EQ(group->AddMsg(message(u"groupmsg"_s).get(), &second), S_OK);
  EXPECT_GT(second, first);
  ASSERT_EQ(group->TakeFirst(), S_OK);
  // The first message is already gone, so this one empties the chain and makes it leave the
  // manager.
  ASSERT_EQ(group->TakeMsg(second), S_OK);

  // Two adds, then each taking gives "removed" followed by "taken".
  const std::vector<QString> expected{u"added"_s, u"added"_s, u"removed"_s, u"taken"_s, u"removed"_s, u"taken"_s};
  // A fatal check, because the loop and the index 4 below rely on this size.
  ASSERT_EQ(everything->events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(everything->events[i].what, expected[i]) << i;
  EXPECT_EQ(everything->events[4].count, 0u);  // the last removal leaves none
  EXPECT_TRUE(otherGroup->events.empty());

  ComPtr<IMsgChain> found;
  // The test still holds a reference to the chain, yet the manager no longer finds it.
  EXPECT_EQ(m_manager->FindChain(BStr(u"group"_s).get(), BStr(u"groupmsg"_s).get(), BStr(u"77"_s).get(), found.Put()),
            E_FAIL);
  // Closing an emptied chain again reports that it has no manager.
  EXPECT_EQ(group->Close(), E_FAIL);
  // A new chain of the same texts is a new one, and numbers keep increasing.
  DWORD third = 0;
  ASSERT_EQ(chain(u"group"_s, u"groupmsg"_s, u"77"_s)->AddMsg(message(u"groupmsg"_s).get(), &third), S_OK);
  EXPECT_GT(third, second);
}

TEST_F(MsgChainTest, FindIsCaseSensitiveAndGetChainsListsInOrder) {
  const ComPtr<IMsgChain> a = chain(u"buddy"_s, u"msg"_s, u"1"_s);
  const ComPtr<IMsgChain> b = chain(u"buddy"_s, u"msg"_s, u"2"_s);
  // Asking again with the same texts returns the existing object, so the pointers are equal.
  EXPECT_EQ(chain(u"buddy"_s, u"msg"_s, u"1"_s).get(), a.get());
  ComPtr<IMsgChain> found;
  EXPECT_EQ(m_manager->FindChain(BStr(u"BUDDY"_s).get(), BStr(u"msg"_s).get(), BStr(u"1"_s).get(), found.Put()),
            E_FAIL);
  ComPtr<IBaseArray> chains;
  ASSERT_EQ(m_manager->GetChains(chains.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(chains->GetCount(&count), S_OK);
  ASSERT_EQ(count, 2u);
  ComPtr<IMsgChain> firstListed;
  ASSERT_EQ(chains->GetUnknown(0, uuidof<IMsgChain>(), firstListed.PutVoid()), S_OK);
  // The chain created first is listed first.
  EXPECT_EQ(firstListed.get(), a.get());
  BOOL matches = 0;
  ASSERT_EQ(b->Match(BStr(u"buddy"_s).get(), BStr(u"msg"_s).get(), BStr(u"2"_s).get(), &matches), S_OK);
  EXPECT_TRUE(matches);
  // Neither chain ever held a message, yet both stayed listed and close with S_OK. Only a chain
  // that was emptied has left by itself.
  EXPECT_EQ(a->Close(), S_OK);
  EXPECT_EQ(b->Close(), S_OK);
}

TEST_F(MsgChainTest, TeachingMessagesQueueOncePerGroup) {
  const auto listener = Listener::Make();
  listen(listener.get(), u"group"_s, {});
  const ComPtr<IMsgChain> teach = chain(u"group"_s, u"teach"_s, u"5"_s);
  DWORD number = 0;
  ASSERT_EQ(teach->AddMsg(message(u"teachmsg"_s, 5).get(), &number), S_OK);
  // A second one for the group is not stored and not announced, yet answers S_OK.
  DWORD unused = 123;
  EXPECT_EQ(teach->AddMsg(message(u"teachmsg"_s, 5).get(), &unused), S_OK);
  // The variable started at 123, so 0 shows that the call wrote the number although nothing was
  // stored.
  EXPECT_EQ(unused, 0u);
  DWORD count = 0;
  ASSERT_EQ(teach->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(listener->events.size(), 1u);
  // "DELETE_prepare" withdraws the queued one and is not stored.
  const ComPtr<IBaseData> withdraw = message(u"teachmsg"_s, 5, u"DELETE_prepare"_s);
  // S_FALSE tells a withdrawal from the S_OK that a duplicate gets.
  EXPECT_EQ(teach->AddMsg(withdraw.get(), &unused), S_FALSE);
  QString mark;
  // The call rewrites the mark in the caller's own object, from "DELETE_prepare" to
  // "DELETE_teachmsg".
  ASSERT_TRUE(BaseData::GetStr(withdraw.get(), u"DELETE_teachmsg", mark));
  EXPECT_EQ(mark, u"DELETE_teachmsg"_s);
  ASSERT_EQ(listener->events.size(), 2u);
  EXPECT_EQ(listener->events[1].what, u"removed"_s);
  // The event carries the number of the queued message that was withdrawn.
  EXPECT_EQ(listener->events[1].number, number);
}

TEST_F(MsgChainTest, TakeAllClosesAndHandsOverEverything) {
  const auto listener = Listener::Make();
  listen(listener.get(), u"system"_s, u"3"_s);
  const ComPtr<IMsgChain> notices = chain(u"system"_s, u"3"_s, u"me"_s);
  ComPtr<IBaseArray> batch;
  ASSERT_TRUE(BaseData::CreateArray(batch.Put()));
  batch->AddData(message(u"n"_s).get());
  batch->AddData(message(u"n"_s).get());
  DWORD first = 0, last = 0;
  ASSERT_EQ(notices->AddMsgs(batch.get(), &first, &last), S_OK);
  // Numbers in a batch are consecutive, so two messages give first and first + 1.
  EXPECT_EQ(last, first + 1);
  ASSERT_EQ(notices->TakeAll(), S_OK);
  // One event per step rather than per message: a single "added" for the batch, one "removed" and
  // one "taken".
  ASSERT_EQ(listener->events.size(), 3u);
  EXPECT_EQ(listener->events[0].what, u"added"_s);
  EXPECT_EQ(listener->events[0].count, 2u);
  EXPECT_EQ(listener->events[1].what, u"removed"_s);
  // The number is 0 because the removal concerns the whole chain and no single message.
  EXPECT_EQ(listener->events[1].number, 0u);
  EXPECT_EQ(listener->events[2].what, u"taken"_s);
  EXPECT_EQ(listener->events[2].count, 2u);
}

}  // namespace

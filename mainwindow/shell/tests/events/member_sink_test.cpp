/*
 * Tests the sink templates that turn interface events into member calls on an owner.
 * CreateMemberSink ties a sink to its owner, the test then sets the numbered m_callback members,
 * and an event on an interface slot runs the matching member and returns its result. An unset
 * call-back makes the slot answer S_OK. ReleaseCallbackSink ends the tie, after which a sink still
 * held elsewhere answers S_OK without touching the owner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "events/panel_sinks.h"
#include "events/system_sinks.h"

using namespace homedeck::events;

namespace {

// Records which member was called with what.
struct Owner {
  // The numbers after the first are the event's plain arguments; pointers are not recorded.
  std::vector<std::vector<long long>> calls;  // first entry: which call-back

  HRESULT OnDiscuss(LONG event, DWORD id, IUnknown*) {
    calls.push_back({1, event, id});
    // Each of the three discussion members returns a different number, so the result alone shows
    // which one ran.
    return 11;
  }
  HRESULT OnDiscussMessages(DWORD id, IBaseArray*) {
    calls.push_back({2, id});
    return 22;
  }
  HRESULT OnDiscussOther(LONG event, DWORD id, IUnknown*) {
    calls.push_back({3, event, id});
    return 33;
  }
  HRESULT OnNotice(IBaseData*) {
    calls.push_back({1});
    return 7;
  }
};

using DiscussSink = CDiscussEventSink<Owner>;

// Returns the only reference. The sink stores the owner's bare address, so the caller must release
// it through ReleaseCallbackSink while the owner still exists.
ComPtr<DiscussSink> BoundDiscussSink(Owner& owner) {
  ComPtr<DiscussSink> sink = CreateMemberSink<DiscussSink>(&owner);
  // Call-back numbers do not follow the slot order: 2 takes the messages and 3 the other events,
  // though the interface has them the other way round. Swapping two of the same signature would
  // compile and misroute events.
  sink->m_callback1 = &Owner::OnDiscuss;
  sink->m_callback2 = &Owner::OnDiscussMessages;
  sink->m_callback3 = &Owner::OnDiscussOther;
  return sink;
}

TEST(MemberSink, EachSlotForwardsToItsCallBackWithTheArgumentsAndItsResult) {
  Owner owner;
  ComPtr<DiscussSink> sink = BoundDiscussSink(owner);
  IDiscussEventSink* events = sink.get();

  EXPECT_EQ(events->OnDiscussEvent(5, 900, nullptr), 11);
  EXPECT_EQ(events->OnDiscussOther(6, 901, nullptr), 33);  // slot 4 → call-back 3
  EXPECT_EQ(events->OnDiscussMessages(902, nullptr), 22);  // slot 5 → call-back 2
  // The list also proves that no event ran more than one member.
  EXPECT_EQ(owner.calls, (std::vector<std::vector<long long>>{{1, 5, 900}, {3, 6, 901}, {2, 902}}));
  ReleaseCallbackSink(sink);
}

TEST(MemberSink, StartsWithOneReferenceAndNoCallBacks) {
  Owner owner;
  ComPtr<CSysMsgEventSink<Owner>> sink = CreateMemberSink<CSysMsgEventSink<Owner>>(&owner);
  // One reference, held by the returned pointer. A count of 2 here would mean that the sink is
  // never deleted.
  EXPECT_EQ(sink->RefCount(), 1u);
  EXPECT_EQ(sink->m_owner, &owner);
  // Events before the owner binds its call-backs are dropped.
  EXPECT_EQ(sink->OnSysMsg(nullptr), S_OK);
  EXPECT_TRUE(owner.calls.empty());
  ReleaseCallbackSink(sink);
}

TEST(MemberSink, LateEventsToASinkStillHeldElsewhereAnswerZero) {
  Owner owner;
  ComPtr<DiscussSink> sink = BoundDiscussSink(owner);
  // A second reference, taken the way an outside holder would, keeps the sink alive past its
  // release.
  ComPtr<IDiscussEventSink> heldByKernel(sink.get());

  ReleaseCallbackSink(sink);
  // The release also empties the caller's pointer, so the owner cannot go on using the sink by
  // mistake.
  EXPECT_FALSE(sink);
  EXPECT_EQ(heldByKernel->OnDiscussEvent(1, 2, nullptr), S_OK);
  EXPECT_EQ(heldByKernel->OnDiscussOther(1, 2, nullptr), S_OK);
  EXPECT_EQ(heldByKernel->OnDiscussMessages(2, nullptr), S_OK);
  EXPECT_TRUE(owner.calls.empty());
  // The last holder's release deletes the object (the sanitizer reports a leak otherwise).
  EXPECT_EQ(heldByKernel.Detach()->Release(), 0u);
}

TEST(MemberSink, AnswersOnlyItsOwnInterfaceAndIUnknown) {
  Owner owner;
  ComPtr<CSysMsgEventSink<Owner>> sink = CreateMemberSink<CSysMsgEventSink<Owner>>(&owner);

  ComPtr<IUnknown> unknown;
  ComPtr<IIMSysMsgSink> own;
  ASSERT_EQ(sink->QueryInterface(uuidof<IUnknown>(), unknown.PutVoid()), S_OK);
  ASSERT_EQ(sink->QueryInterface(uuidof<IIMSysMsgSink>(), own.PutVoid()), S_OK);
  // Both sides are compared as void pointers, so the test sees the very address of the interface
  // and no conversion hides a difference.
  EXPECT_EQ(static_cast<void*>(own.get()), static_cast<void*>(static_cast<IIMSysMsgSink*>(sink.get())));

  for (REFIID other : {uuidof<IIMMsgChainReader>(), uuidof<IGroupEventSink>()}) {
    // Starts as a non-null value, so the null checked below must have been written by the failing
    // call.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(sink->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  unknown.reset();
  own.reset();
  // The two successful queries each added a reference, making three; dropping them must lead back
  // to one.
  EXPECT_EQ(sink->RefCount(), 1u);
  ReleaseCallbackSink(sink);
}

}  // namespace

namespace {

// Every handled slot of the panels' sinks reaches its own member; the answer names it.
struct PanelOwner {
  // The answers 101 to 120 differ from member to member, so a slot wired to the wrong one shows in
  // the returned number.
  HRESULT status(LONG, DWORD, IBaseData*) { return 101; }
  HRESULT info(LONG, DWORD) { return 102; }
  HRESULT infoList(LONG, IBaseArray*) { return 103; }
  HRESULT list(LONG, IBaseArray*) { return 104; }
  HRESULT listEnd(LONG) { return 105; }
  HRESULT presentation(DWORD) { return 106; }
  HRESULT folder(DWORD) { return 107; }
  HRESULT recent(DWORD, BYTE) { return 108; }
  HRESULT recentCleared() { return 109; }
  HRESULT tempMsg(DWORD, DWORD, IIMMsgPack*, IBaseData*) { return 110; }
  HRESULT tempSession(DWORD, ITempSession*) { return 111; }
  HRESULT miniBlog(IBaseArray*) { return 112; }
  HRESULT chainAdded(BSTR, BSTR, BSTR, DWORD, DWORD) { return 113; }
  HRESULT chainRemoved(BSTR, BSTR, BSTR, DWORD, DWORD) { return 114; }
  HRESULT groupEvent(LONG, DWORD, std::uintptr_t) { return 115; }
  HRESULT groupSysMsg(LONG, DWORD, IBaseData*) { return 116; }
  HRESULT room(DWORD, DWORD, IBaseData*) { return 117; }
  HRESULT request(LONG, IBaseData*) { return 118; }
  // Serves both the group and the discussion result, whose call-backs share this signature; hence
  // both answer 119.
  HRESULT keyed(LONG, DWORD, IBaseData*) { return 119; }
  HRESULT taken(BSTR, BSTR, BSTR, IBaseArray*) { return 120; }
};

// Leaves the call-backs unset; each test sink gets them after this call.
template <typename Sink>
ComPtr<Sink> Make(PanelOwner& owner) {
  return CreateMemberSink<Sink>(&owner);
}

TEST(MemberSink, PanelSinksForwardEachSlotToItsOwnCallBack) {
  PanelOwner o;
  auto status = Make<CContactStatusSink<PanelOwner>>(o);
  status->m_callback1 = &PanelOwner::status;
  auto info = Make<CContactInfoSink<PanelOwner>>(o);
  info->m_callback1 = &PanelOwner::info;
  info->m_callback2 = &PanelOwner::infoList;
  auto list = Make<CListUpdateSink<PanelOwner>>(o);
  list->m_callback1 = &PanelOwner::list;
  list->m_callback2 = &PanelOwner::listEnd;
  auto presentation = Make<CContactPresentationSink<PanelOwner>>(o);
  presentation->m_callback1 = &PanelOwner::presentation;
  auto folder = Make<CContactFolderSink<PanelOwner>>(o);
  folder->m_callback1 = &PanelOwner::folder;
  auto recent = Make<CRecentCommSink<PanelOwner>>(o);
  recent->m_callback1 = &PanelOwner::recent;
  recent->m_callback2 = &PanelOwner::recentCleared;
  auto temp = Make<CTempSessionSink<PanelOwner>>(o);
  temp->m_callback1 = &PanelOwner::tempMsg;
  temp->m_callback2 = &PanelOwner::tempSession;
  auto blog = Make<CMiniBlogSink<PanelOwner>>(o);
  blog->m_callback1 = &PanelOwner::miniBlog;
  auto chain = Make<CMsgChainChangeSink<PanelOwner>>(o);
  chain->m_callback1 = &PanelOwner::chainAdded;
  chain->m_callback2 = &PanelOwner::chainRemoved;
  auto group = Make<CGroupEventSink<PanelOwner>>(o);
  // A sink with several slots gets one call-back per handled slot, and the template fixes which
  // number belongs to which slot.
  group->m_callback1 = &PanelOwner::groupEvent;
  group->m_callback2 = &PanelOwner::groupSysMsg;
  auto room = Make<CGroupRoomEventSink<PanelOwner>>(o);
  room->m_callback1 = &PanelOwner::room;
  auto request = Make<CRequestSink<PanelOwner>>(o);
  request->m_callback1 = &PanelOwner::request;
  auto quitGroup = Make<CGroupOpCallbackSink<PanelOwner>>(o);
  quitGroup->m_callback1 = &PanelOwner::keyed;
  // Deliberately left without a call-back, so its result below must be the default S_OK and not
  // 119.
  auto deleteContact = Make<CContactRelationCallbackSink<PanelOwner>>(o);
  auto quitDiscussion = Make<CDiscussOpCallbackSink<PanelOwner>>(o);
  quitDiscussion->m_callback1 = &PanelOwner::keyed;
  auto taken = Make<CMsgChainTakeSink<PanelOwner>>(o);
  taken->m_callback1 = &PanelOwner::taken;

  EXPECT_EQ(status->OnContactIMStatusEvt(1, 2, nullptr), 101);
  EXPECT_EQ(info->OnContactIMInfoEvt(1, 2), 102);
  EXPECT_EQ(info->OnContactIMInfoListEvt(1, nullptr), 103);
  EXPECT_EQ(list->OnListUpdate(1, nullptr), 104);
  EXPECT_EQ(list->OnListUpdateEnd(1), 105);
  EXPECT_EQ(presentation->OnContactFolderChanged(1), 106);
  EXPECT_EQ(folder->OnFolderChanged(1), 107);
  EXPECT_EQ(recent->OnRecentChanged(1, 2), 108);
  EXPECT_EQ(recent->OnRecentCleared(), 109);
  EXPECT_EQ(temp->OnTempMsg(1, 2, nullptr, nullptr), 110);
  EXPECT_EQ(temp->OnSessionChanged(1, nullptr), 111);
  EXPECT_EQ(blog->OnCurrentMBEvt(nullptr), 112);
  EXPECT_EQ(chain->OnMsgAdded(nullptr, nullptr, nullptr, 1, 1), 113);
  EXPECT_EQ(chain->OnMsgRemoved(nullptr, nullptr, nullptr, 1, 0), 114);
  EXPECT_EQ(group->OnGroupEvent(1, 2, 3), 115);
  EXPECT_EQ(group->OnGroupSysMsgEvent(1, 2, nullptr), 116);
  // Answers S_OK although both call-backs of this sink are set, so neither of them is run for this
  // slot.
  EXPECT_EQ(group->OnGroupMessages(2, nullptr), S_OK);  // no unit handles it
  EXPECT_EQ(room->OnGroupRoomEvent(65332, 2, nullptr), 117);
  EXPECT_EQ(request->OnResult(-2, nullptr), 118);
  EXPECT_EQ(quitGroup->OnResult(-2, 801, nullptr), 119);
  EXPECT_EQ(deleteContact->OnResult(-2, 20001, nullptr), S_OK);  // answers 0
  EXPECT_EQ(quitDiscussion->OnResult(-2, 900, nullptr), 119);
  EXPECT_EQ(taken->OnMsgTaken(nullptr, nullptr, nullptr, nullptr), 120);

  // Each keyed call-back answers its own interface only.
  ComPtr<IKeyedCallbackSink3> asDiscussion;
  EXPECT_EQ(quitGroup->QueryInterface(uuidof<IKeyedCallbackSink3>(), asDiscussion.PutVoid()), E_NOINTERFACE);

  // Every sink holds the address of the local owner, so all of them are released before it goes
  // out of scope.
  ReleaseCallbackSink(status);
  ReleaseCallbackSink(info);
  ReleaseCallbackSink(list);
  ReleaseCallbackSink(presentation);
  ReleaseCallbackSink(folder);
  ReleaseCallbackSink(recent);
  ReleaseCallbackSink(temp);
  ReleaseCallbackSink(blog);
  ReleaseCallbackSink(chain);
  ReleaseCallbackSink(group);
  ReleaseCallbackSink(room);
  ReleaseCallbackSink(request);
  ReleaseCallbackSink(quitGroup);
  ReleaseCallbackSink(deleteContact);
  ReleaseCallbackSink(quitDiscussion);
  ReleaseCallbackSink(taken);
}

}  // namespace

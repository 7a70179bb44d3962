/*
 * Runs two lecture models side by side and plays the server between them, to show that both reach
 * the same view of a queue-mode lesson. The client that acts gets the reply to its request, the
 * other one a notice about it, and both carry the complete new queue. Whoever heads that queue
 * speaks, and a client opens its capture only for its own turn. EnterQueueLesson has to run first
 * for each client, as it supplies the user list that the later steps change.
 */
#include <memory>

#include "interfaces/group_notices.h"
#include "kernel/groups/room_state.h"
#include "lecture_fixture.h"

using namespace lecture;
using namespace lecture_testing;

namespace {

constexpr DWORD kAnn = 40004;
constexpr DWORD kBen = 50005;

// One client of the room: its own model, devices and recorded broadcasts.
struct Client {
  // The links keep the address of this object and of its sink, so a Client must stay where it was
  // built and must not be copied or moved.
  explicit Client(DWORD self) {
    LectureLinks links;
    links.ownerId = kGroup;
    links.selfUin = self;
    links.group = [this] { return ComPtr<IGroup>(group.get()); };
    links.contactStatus = [](DWORD) { return WORD(10); };
    links.broadcast = &sink;
    model = std::make_unique<LectureModel>(links);
    model->SetAudioDevices(devices.get());
  }
  // Works only for users in the lesson's list, since the result of the lookup is used without a
  // test; EnterQueueLesson lists the teacher, Ann and Ben.
  DWORD StatusOf(DWORD uin) { return model->FindRoomUser(uin)->dwRoomUserStatus; }

  // The model is declared last and so destroyed first, while the group, devices and sink it points
  // to still exist.
  ComPtr<testing_stubs::FakeGroup> group = testing_stubs::FakeGroup::Make(kGroup);
  ComPtr<FakeAudioDevices> devices = FakeAudioDevices::Make();
  RecordingBroadcast sink;
  std::unique_ptr<LectureModel> model;
};

ComPtr<IBaseData> Record(std::initializer_list<std::pair<const char16_t*, DWORD>> dwords) {
  ComPtr<IBaseData> data;
  // EXPECT is used because an ASSERT cannot leave a function that returns a value.
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  for (const auto& [key, value] : dwords) (void)data->SetDword(reinterpret_cast<LPCWSTR>(key), value);
  return data;
}

// The order of the numbers is the order of the queue: the first has the microphone, the rest wait.
void AddOrder(IBaseData* data, const std::vector<DWORD>& uins) {
  ComPtr<IBaseArray> array;
  (void)data->CreateArray(u"arrayMicOrderUserList", array.Put());
  for (DWORD uin : uins) {
    ComPtr<IBaseData> item;
    (void)array->CreateData(item.Put());
    (void)item->SetDword(u"dwGroupMemUin", uin);
  }
}

// The room's state as the server tells each client: a queue-mode lesson of the teacher.
void EnterQueueLesson(Client& client) {
  const ComPtr<IBaseData> reply = Record({{u"dwRoomId", kRoom}, {u"dwTeacherUin", kTeacher}});
  (void)reply->SetByte(u"btMicMode", RoomState::kMicQueueMode);
  (void)reply->SetByte(u"btTeachingFlag", 1);
  ComPtr<IBaseArray> users;
  (void)reply->CreateArray(u"arrayRoomUserList", users.Put());
  // All three start as listeners, so a speaking status seen later must come from a change of the
  // queue.
  for (DWORD uin : {kTeacher, kAnn, kBen}) {
    ComPtr<IBaseData> item;
    (void)users->CreateData(item.Put());
    (void)item->SetDword(u"dwGroupMemUin", uin);
    (void)item->SetDword(u"dwRoomUserStatus", kListening);
  }
  ASSERT_EQ(client.model->OnRoomLessonInfoReply(kOk, kGroup, reply.get()), S_OK);
}

TEST(TwoClients, TakeTurnsInAQueueModeLesson) {
  Client ann(kAnn);
  Client ben(kBen);
  EnterQueueLesson(ann);
  EnterQueueLesson(ben);

  // Ann takes the microphone: her reply, and the server's notice to Ben.
  const ComPtr<IBaseData> annUp = Record({{u"dwRoomId", kRoom}});
  (void)annUp->SetByte(u"btUpdownMicType", RoomState::kGrabMic);
  // Ann is alone in the queue and therefore at its head, which makes her a speaker at once.
  AddOrder(annUp.get(), {kAnn});
  ASSERT_EQ(ann.model->OnUpDownMicReply(kOk, kGroup, annUp.get()), S_OK);
  // The notice names who acted in dwOperatorId; the reply needs no such field, since it goes to
  // the one who asked.
  const ComPtr<IBaseData> annGrabbed = Record({{u"dwRoomId", kRoom}, {u"dwOperatorId", kAnn}});
  AddOrder(annGrabbed.get(), {kAnn});
  ASSERT_EQ(ben.model->OnRoomEvt(GroupNotice::kMicGrabbedOrLeft, kGroup, annGrabbed.get()), S_OK);
  EXPECT_TRUE(ann.devices->captureOpen);
  EXPECT_EQ(ann.StatusOf(kAnn), kSpeaking);
  EXPECT_EQ(ben.StatusOf(kAnn), kSpeaking);
  EXPECT_FALSE(ben.devices->captureOpen);

  // Ben queues behind her.
  const ComPtr<IBaseData> benUp = Record({{u"dwRoomId", kRoom}});
  (void)benUp->SetByte(u"btUpdownMicType", RoomState::kGrabMic);
  // The same kind of reply that opened Ann's capture leaves Ben listening, because he is second in
  // the list it carries.
  AddOrder(benUp.get(), {kAnn, kBen});
  ASSERT_EQ(ben.model->OnUpDownMicReply(kOk, kGroup, benUp.get()), S_OK);
  const ComPtr<IBaseData> benGrabbed = Record({{u"dwRoomId", kRoom}, {u"dwOperatorId", kBen}});
  AddOrder(benGrabbed.get(), {kAnn, kBen});
  ASSERT_EQ(ann.model->OnRoomEvt(GroupNotice::kMicGrabbedOrLeft, kGroup, benGrabbed.get()), S_OK);
  EXPECT_FALSE(ben.devices->captureOpen) << "second in the queue";
  EXPECT_EQ(ben.StatusOf(kBen), kListening);
  EXPECT_EQ(ann.model->Lesson().arrayMicOrderUserList, (std::vector<DWORD>{kAnn, kBen}));
  EXPECT_EQ(ben.model->Lesson().arrayMicOrderUserList, (std::vector<DWORD>{kAnn, kBen}));

  // Her turn ends: the server tells both.
  for (Client* client : {&ann, &ben}) {
    // The record names the user whose turn is over and brings the queue that remains. Ben moves up
    // to its head, so he speaks and Ann listens on both clients.
    const ComPtr<IBaseData> passed = Record({{u"dwRoomId", kRoom}, {u"dwGroupMemUin", kAnn}});
    AddOrder(passed.get(), {kBen});
    // Earlier events are dropped, so the lists compared after the loop hold just those of the
    // passed turn.
    client->sink.sent.clear();
    ASSERT_EQ(client->model->OnRoomEvt(GroupNotice::kMicTurnPassed, kGroup, passed.get()), S_OK);
    EXPECT_EQ(client->StatusOf(kAnn), kListening);
    EXPECT_EQ(client->StatusOf(kBen), kSpeaking);
  }
  EXPECT_FALSE(ann.devices->captureOpen);
  EXPECT_TRUE(ben.devices->captureOpen);
  // Ann is no longer in the new queue and gets one event more than Ben, ahead of the two they
  // share.
  EXPECT_EQ(ann.sink.Events(),
            (std::vector<DWORD>{LectureEvent::kLeftMicOrder, LectureEvent::kMicOrder, LectureEvent::kMicTurn}));
  EXPECT_EQ(ben.sink.Events(), (std::vector<DWORD>{LectureEvent::kMicOrder, LectureEvent::kMicTurn}));
}

}  // namespace

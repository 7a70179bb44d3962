// A lecture model of group 500 for the own user 10001, over a fake group and fake capture
// devices, with every broadcast recorded; and builders of the replies Kernel hands over.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "fake_audio_devices.h"
#include "interfaces/group_callbacks.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/fake_group.h"

namespace lecture_testing {

inline constexpr DWORD kGroup = 500;
inline constexpr DWORD kSelf = 10001;
// The room of the lesson, its teacher and another member, as the replies name them.
inline constexpr DWORD kRoom = 7;
inline constexpr DWORD kTeacher = 20002;
inline constexpr DWORD kOther = 30003;
inline constexpr LONG kOk = GroupResult::Success;

struct SentEvent {
  DWORD event;
  ComPtr<IBaseData> data;
};

class RecordingBroadcast final : public lecture::LectureBroadcast {
 public:
  std::vector<SentEvent> sent;
  void Broadcast(DWORD event, IBaseData* data) override { sent.push_back({event, data}); }
  std::vector<DWORD> Events() const {
    std::vector<DWORD> events;
    for (const auto& b : sent) events.push_back(b.event);
    return events;
  }
  IBaseData* Last(DWORD event) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->event == event) return it->data.get();
    return nullptr;
  }
};

// One user of a room-lesson reply: Uin, role, status.
struct User {
  DWORD uin;
  DWORD role;
  DWORD status;
};

struct LessonReply {
  DWORD room = 1;
  DWORD teacher = 0;
  BYTE micMode = 0;
  BYTE micStatus = 0;
  BYTE teaching = 0;
  std::vector<User> users;
  const std::vector<DWORD>* queue = nullptr;  // null: the reply carries no queue
};

class LectureFixture : public ::testing::Test {
 protected:
  LectureFixture() : group(testing_stubs::FakeGroup::Make(kGroup)), devices(FakeAudioDevices::Make()), model(Links()) {
    model.SetAudioDevices(devices.get());
  }

  lecture::LectureLinks Links() {
    lecture::LectureLinks links;
    links.ownerId = kGroup;
    links.selfUin = kSelf;
    links.group = [this] { return ComPtr<IGroup>(group.get()); };
    links.contactStatus = [this](DWORD uin) { return WORD(offline.contains(uin) ? 0 : 10); };
    links.contactName = [](DWORD uin) { return QString::number(uin * 2); };
    links.showLectureNotice = [this](DWORD number, IBaseData* notice) {
      ++shownNotices;
      if (whileNoticeShown) whileNoticeShown(number, notice);
    };
    links.closeLectureNotice = [this](DWORD) { ++closedNotices; };
    links.broadcast = &sink;
    return links;
  }

  static ComPtr<IBaseData> Data(std::initializer_list<std::pair<const char16_t*, DWORD>> dwords) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    for (const auto& [key, value] : dwords) (void)data->SetDword(reinterpret_cast<LPCWSTR>(key), value);
    return data;
  }

  static void AddUins(IBaseData* data, const char16_t* key, const std::vector<DWORD>& uins) {
    ComPtr<IBaseArray> array;
    (void)data->CreateArray(reinterpret_cast<LPCWSTR>(key), array.Put());
    for (DWORD uin : uins) {
      ComPtr<IBaseData> item;
      (void)array->CreateData(item.Put());
      (void)item->SetDword(u"dwGroupMemUin", uin);
    }
  }

  // Enters the room through a room-lesson reply; the broadcasts so far are forgotten.
  void Enter(const LessonReply& reply) {
    const ComPtr<IBaseData> data = Data({{u"dwRoomId", reply.room}, {u"dwTeacherUin", reply.teacher}});
    (void)data->SetByte(u"btMicMode", reply.micMode);
    (void)data->SetByte(u"btMicStatus", reply.micStatus);
    (void)data->SetByte(u"btTeachingFlag", reply.teaching);
    (void)data->SetStr(u"strRoomBoard", u"board");
    if (reply.queue) AddUins(data.get(), u"arrayMicOrderUserList", *reply.queue);
    ComPtr<IBaseArray> users;
    (void)data->CreateArray(u"arrayRoomUserList", users.Put());
    for (const User& user : reply.users) {
      ComPtr<IBaseData> item;
      (void)users->CreateData(item.Put());
      (void)item->SetDword(u"dwGroupMemUin", user.uin);
      (void)item->SetDword(u"dwRoomUserRole", user.role);
      (void)item->SetDword(u"dwRoomUserStatus", user.status);
    }
    ASSERT_EQ(model.OnRoomLessonInfoReply(kOk, kGroup, data.get()), S_OK);
    sink.sent.clear();
  }

  DWORD StatusOf(DWORD uin) {
    const lecture::RoomUserEntry* entry = model.FindRoomUser(uin);
    return entry ? entry->dwRoomUserStatus : 99;
  }

  ComPtr<testing_stubs::FakeGroup> group;
  ComPtr<FakeAudioDevices> devices;
  std::set<DWORD> offline;  // contacts whose status is 0; everyone else is online
  RecordingBroadcast sink;
  int shownNotices = 0;
  int closedNotices = 0;
  std::function<void(DWORD, IBaseData*)> whileNoticeShown;  // runs while the lecture-start pop-up is open
  lecture::LectureModel model;
};

}  // namespace lecture_testing

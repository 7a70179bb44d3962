// One group as tests watch it: its number, information record and members are set by the
// test; the requests below (room requests among them) are recorded (with their call-backs, which the test answers) and
// succeed, `ModifyGroupInfo` with `modifyResult`; every other operation answers E_NOTIMPL.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "shared/base_data.h"
#include "testing/stubs/group_stubs.h"

namespace testing_stubs {

// Answers reads from fields the test fills and turns requests into records, without ever calling a
// call-back itself. A request therefore changes nothing a later read reports: after
// DeleteGroupMembers the member is still listed until the test edits `members`. Plain group
// requests each have their own list or counter, while most of the lecture requests go through
// `record` into one list, which keeps their order across kinds. The test then takes the stored
// call-back and plays the server's answer.
class FakeGroup final : public ComObject<FakeGroup, SingleThreadCount, GroupStub> {
 public:
  struct Member {
    DWORD uin = 0;
    QString name;
    BYTE gender = 0;
    bool admin = false;
    bool owner = false;
    // Reported by GetMemberList only; AdmAllocateUserToRoom records the move but leaves this as it
    // is.
    DWORD room = 0;  // "dwGroupMemRoomId"
  };

  explicit FakeGroup(DWORD number = 0) : number(number) {}

  DWORD number;                 // what GetGroupId answers
  ComPtr<IBaseData> info;       // handed out by GetInfo (the object itself); null: GetInfo fails
  std::vector<Member> members;  // the member list ("dwUin", "strName", "cGender"), roles and owner

  int infoFetches = 0;
  int memberInfoRequests = 0;  // FetchMembersInfo and FetchAllMembersInfo
  int quits = 0;
  std::vector<std::vector<DWORD>> added;
  std::vector<std::vector<DWORD>> deleted;
  std::vector<std::pair<DWORD, BYTE>> adminCalls;
  std::vector<BYTE> receiveTypes;
  int modifyCount = 0;
  HRESULT modifyResult = S_OK;
  // Each of these holds just the latest call-back of its kind: a second AddGroupMembers replaces
  // the first one's, though `added` keeps both lists of numbers. A test that answers several
  // requests must take each call-back before the next is made.
  ComPtr<IGroupRequestCallback> addCallback;
  ComPtr<IGroupRequestCallback> deleteCallback;
  ComPtr<IGroupRequestCallback> modifyCallback;
  ComPtr<IGroupRequestCallback> adminCallback;
  ComPtr<IGroupRequestCallback> lastLoginCallback;
  // Room requests: the room asked about, and the room (the parent for an added room) with its settings.
  struct RoomRequest {
    DWORD room;
    // Null for the requests that carry no settings, QueryRoomLessonInfo and QuitLesson.
    ComPtr<IBaseData> settings;
    ComPtr<IGroupRequestCallback> callback;
  };
  std::vector<RoomRequest> lessonQueries;
  std::vector<RoomRequest> roomsAdded;
  std::vector<RoomRequest> roomsModified;
  std::vector<RoomRequest> lessonQuits;
  std::function<void()> onQuit;             // runs after QuitGroup is recorded
  std::function<void(BYTE)> onReceiveType;  // runs after SetRecvMsgType is recorded

  HRESULT GetInfo(IBaseData** out) override {
    // The caller gets a reference of its own to the same record, so a change made through either
    // side is seen by both. With `info` unset, `*out` is left untouched.
    if (!out || !info) return E_FAIL;
    *out = ComPtr<IBaseData>(info).Detach();
    return S_OK;
  }
  // The call-back is dropped, so a test can count these fetches but not answer them.
  HRESULT FetchInfo(IGroupRequestCallback*) override {
    ++infoFetches;
    return S_OK;
  }
  HRESULT GetGroupId(DWORD* id) override {
    if (id) *id = number;
    return S_OK;
  }
  HRESULT FetchMembersInfo(IBaseArray*, IGroupRequestCallback*) override {
    ++memberInfoRequests;
    return S_OK;
  }
  HRESULT FetchAllMembersInfo(IGroupRequestCallback*) override {
    ++memberInfoRequests;
    return S_OK;
  }
  // Both flags are cleared before the search, so somebody who is not a member reads as neither
  // admin nor owner, along with E_FAIL. Both pointers must be valid. If a number is listed twice,
  // the first entry decides.
  HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) override {
    *admin = FALSE;
    *owner = FALSE;
    for (const Member& m : members)
      if (m.uin == uin) {
        *admin = m.admin;
        *owner = m.owner;
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT GetMemberList(IBaseArray** out) override {
    if (!out) return E_POINTER;
    // A new array is built on every call, so later edits to `members` don't reach a list already
    // handed out. `*out` is set last, once the list is filled.
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.Put())) return E_OUTOFMEMORY;
    for (const Member& m : members) {
      ComPtr<IBaseData> record;
      (void)list->CreateData(record.Put());
      (void)record->SetDword(u"dwUin", m.uin);
      (void)record->SetStr(u"strName", BaseData::Wide(m.name));
      (void)record->SetByte(u"cGender", m.gender);
      (void)record->SetDword(u"dwGroupMemRoomId", m.room);
    }
    *out = list.Detach();
    return S_OK;
  }
  HRESULT GetOwnerUin(DWORD* uin) override {
    *uin = 0;
    // The loop doesn't stop at a match, so the last owner wins: with 10 and 30 both marked as
    // owner the answer is 30. Without an owner the answer is 0, still with S_OK.
    for (const Member& m : members)
      if (m.owner) *uin = m.uin;
    return S_OK;
  }
  HRESULT QuitGroup(IGroupRequestCallback*) override {
    ++quits;
    // Runs inside the request, before the caller sees S_OK, so a hook can play events that arrive
    // while the quit is under way.
    if (onQuit) onQuit();
    return S_OK;
  }
  HRESULT AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override {
    // The numbers are copied out at once, so the caller may change or release its array
    // afterwards. A null array is recorded as an empty list.
    added.push_back(Dwords(uins));
    addCallback = callback;
    return S_OK;
  }
  HRESULT DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override {
    deleted.push_back(Dwords(uins));
    deleteCallback = callback;
    return S_OK;
  }
  HRESULT ModifyGroupInfo(IBaseData*, IGroupRequestCallback* callback) override {
    ++modifyCount;
    // Kept even when `modifyResult` is a failure, so a test can tell that the request was made and
    // refused. The submitted record itself is not kept.
    modifyCallback = callback;
    return modifyResult;
  }
  HRESULT SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) override {
    adminCalls.emplace_back(uin, appoint);
    adminCallback = callback;
    return S_OK;
  }
  HRESULT SetRecvMsgType(BYTE type) override {
    receiveTypes.push_back(type);
    if (onReceiveType) onReceiveType(type);
    return S_OK;
  }
  HRESULT QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) override {
    lessonQueries.push_back({room, nullptr, callback});
    return S_OK;
  }
  HRESULT QuitLesson(DWORD room, IGroupRequestCallback* callback) override {
    lessonQuits.push_back({room, nullptr, callback});
    return S_OK;
  }
  HRESULT AdmAddRoom(DWORD parent, IBaseData* settings, IGroupRequestCallback* callback) override {
    // Here `room` holds the parent, as the new room has no number yet.
    roomsAdded.push_back({parent, settings, callback});
    return S_OK;
  }
  HRESULT AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) override {
    roomsModified.push_back({room, settings, callback});
    return S_OK;
  }
  HRESULT FetchLastLoginTimes(IGroupRequestCallback* callback) override {
    lastLoginCallback = callback;
    return S_OK;
  }

  // The lecture rooms: GetRoomList answers `rooms` in their order; GetSelfRole answers the
  // roles of `self` and GetMember the listed members; FetchRoomList and the lesson, microphone and question requests
  // are recorded by kind ("enter", "deleteRoom", "allocate", "start", "end", "join", "micMode", "upDownMic",
  // "controlMic", "question", "allowQuestion", "endQuestion", "changeTeacher").
  struct Room {
    DWORD id = 0;
    QString name;
    QString password;
  };
  struct LectureRequest {
    QString kind;
    DWORD room = 0;
    // 0 for the requests that name none, such as "enter" or "join".
    DWORD value = 0;  // the member, type, mode or new teacher the request names
    QString text;     // a password, board or question
    ComPtr<IGroupRequestCallback> callback;
  };
  std::vector<Room> rooms;
  DWORD self = 0;
  int roomListFetches = 0;
  ComPtr<IGroupRequestCallback> roomListCallback;
  std::vector<LectureRequest> lectureRequests;

  // Looks `self` up in `members`, so the test has to list the own number there as well; setting
  // `self` alone gives E_FAIL.
  HRESULT GetSelfRole(BOOL* admin, BOOL* owner) override { return GetMemberRole(self, admin, owner); }
  // The record ("dwUin") of a listed member; E_FAIL for anybody else.
  HRESULT GetMember(DWORD uin, IBaseData** out) override {
    if (!out) return E_POINTER;
    for (const Member& m : members)
      if (m.uin == uin) {
        // This local hides the private method `record` within the block. Only the number is filled
        // in; name, gender and room come from GetMemberList.
        ComPtr<IBaseData> record;
        if (!BaseData::CreateData(record.Put())) return E_OUTOFMEMORY;
        (void)record->SetDword(u"dwUin", uin);
        *out = record.Detach();
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT FetchRoomList(IGroupRequestCallback* callback) override {
    // Counted apart from `lectureRequests`, so refreshing the list doesn't show up in
    // `lectureKinds`.
    ++roomListFetches;
    roomListCallback = callback;
    return S_OK;
  }
  HRESULT GetRoomList(IBaseArray** out) override {
    if (!out) return E_POINTER;
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.Put())) return E_OUTOFMEMORY;
    for (const Room& room : rooms) {
      ComPtr<IBaseData> record;
      (void)list->CreateData(record.Put());
      (void)record->SetDword(u"dwRoomId", room.id);
      (void)record->SetStr(u"strRoomName", BaseData::Wide(room.name));
      (void)record->SetStr(u"strPassWord", BaseData::Wide(room.password));
    }
    *out = list.Detach();
    return S_OK;
  }
  HRESULT UserEnterRoom(DWORD, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) override {
    // A null password is recorded as empty text, so a test can't tell the two apart. The first
    // argument is not kept.
    return record(u"enter", room, 0, QString::fromUtf16(password ? password : u""), callback);
  }
  HRESULT AdmDelRoom(DWORD room, IGroupRequestCallback* callback) override {
    return record(u"deleteRoom", room, 0, {}, callback);
  }
  HRESULT AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD, IGroupRequestCallback* callback) override {
    // The order is turned round here: moving member 5001 to room 7 is stored as room 7, value
    // 5001.
    return record(u"allocate", destRoom, uin, {}, callback);
  }
  HRESULT AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) override {
    return record(u"start", room, 0, QString::fromUtf16(board ? board : u""), callback);
  }
  HRESULT AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) override {
    return record(u"end", room, 0, QString::fromUtf16(board ? board : u""), callback);
  }
  HRESULT JoinLesson(DWORD room, IGroupRequestCallback* callback) override {
    return record(u"join", room, 0, {}, callback);
  }
  HRESULT AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) override {
    return record(u"micMode", room, mode, {}, callback);
  }
  HRESULT UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) override {
    return record(u"upDownMic", room, type, {}, callback);
  }
  HRESULT AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) override {
    return record(u"controlMic", room, type, {}, callback);
  }
  HRESULT UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) override {
    return record(u"question", room, type, QString::fromUtf16(question ? question : u""), callback);
  }
  HRESULT AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) override {
    // The member comes first in the call but second in the record, so `room` means the room for
    // every kind.
    return record(u"allowQuestion", room, uin, {}, callback);
  }
  HRESULT AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) override {
    return record(u"endQuestion", room, uin, {}, callback);
  }
  HRESULT AdmChangeTeacher(DWORD room, DWORD, DWORD newTeacher, IGroupRequestCallback* callback) override {
    // Only the new teacher is kept; the argument between the room and the new teacher is dropped.
    return record(u"changeTeacher", room, newTeacher, {}, callback);
  }
  // The kinds of the recorded lecture requests, in order.
  std::vector<QString> lectureKinds() const {
    std::vector<QString> kinds;
    for (const LectureRequest& r : lectureRequests) kinds.push_back(r.kind);
    return kinds;
  }

  // The numbers of an array of numbers, in order.
  static std::vector<DWORD> Dwords(IBaseArray* array) {
    std::vector<DWORD> out;
    // Stays 0 for a null array, which makes the result empty.
    UINT count = 0;
    if (array) (void)array->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      // Reset for each element, so a read that writes nothing yields 0 rather than the previous
      // number, and positions still match the array.
      DWORD value = 0;
      (void)array->GetDword(i, &value);
      out.push_back(value);
    }
    return out;
  }

 private:
  HRESULT record(const char16_t* kind, DWORD room, DWORD value, const QString& text, IGroupRequestCallback* callback) {
    // The request holds a reference to its call-back until the test clears the list. Adding an
    // entry can move the earlier ones, so a test should copy the call-back out before calling it
    // if the answer may lead to another request.
    lectureRequests.push_back({QString::fromUtf16(kind), room, value, text, ComPtr<IGroupRequestCallback>(callback)});
    return S_OK;
  }
  // Private, so a test can't put a group on the stack or delete it directly.
  ~FakeGroup() = default;
};

}  // namespace testing_stubs

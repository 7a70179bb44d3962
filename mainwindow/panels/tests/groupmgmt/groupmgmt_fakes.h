// Stand-ins for what the group management dialog reaches: a group object whose member list,
// roles and information the test sets and whose requests it records (their call-backs are
// answered by the test), and the services seam with contact records, message boxes answered
// by the test, and records of the manager calls.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/group.h"
#include "interfaces/group_callbacks.h"
#include "shared/base_data.h"
#include "testing/stubs/group_stubs.h"

namespace groupmgmt_test {

using namespace Qt::StringLiterals;

inline constexpr DWORD kSelf = 10000;
inline constexpr DWORD kGroup = 4000000001u;  // above 2^31: shown unsigned

struct Member {
  DWORD uin = 0;
  QString name;
  BYTE gender = 0;
  bool admin = false;
  bool owner = false;
};

inline std::vector<DWORD> Dwords(IBaseArray* array) {
  std::vector<DWORD> out;
  UINT count = 0;
  if (array) (void)array->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    DWORD value = 0;
    (void)array->GetDword(i, &value);
    out.push_back(value);
  }
  return out;
}

class FakeGroup final : public ComObject<FakeGroup, SingleThreadCount, testing_stubs::GroupStub> {
 public:
  FakeGroup() {
    (void)BaseData::CreateData(info.put());
    (void)info->SetStr(u"strGroupName", u"Class A");
    (void)info->SetStr(u"strGroupGonggao", u"<b>notice</b>");
    (void)info->SetStr(u"strGroupJianjie", u"intro");
    (void)info->SetByte(u"cReceiveMsgType", 4);
    (void)info->SetDword(u"dwGroupOption", 2);
  }

  std::vector<Member> members;
  ComPtr<IBaseData> info;
  std::vector<std::vector<DWORD>> added;
  std::vector<std::vector<DWORD>> deleted;
  std::vector<std::pair<DWORD, BYTE>> adminCalls;
  std::vector<BYTE> receiveTypes;
  int modifyCount = 0;
  int memberInfoRequests = 0;
  HRESULT modifyResult = S_OK;
  ComPtr<IGroupRequestCallback> addCallback;
  ComPtr<IGroupRequestCallback> deleteCallback;
  ComPtr<IGroupRequestCallback> modifyCallback;
  ComPtr<IGroupRequestCallback> adminCallback;
  ComPtr<IGroupRequestCallback> lastLoginCallback;

  HRESULT GetInfo(IBaseData** out) override {
    info->AddRef();
    *out = info.get();
    return S_OK;
  }
  HRESULT FetchAllMembersInfo(IGroupRequestCallback*) override {
    ++memberInfoRequests;
    return S_OK;
  }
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
    ComPtr<IBaseArray> list;
    (void)BaseData::CreateArray(list.put());
    for (const Member& m : members) {
      ComPtr<IBaseData> record;
      (void)list->CreateData(record.put());
      (void)record->SetDword(u"dwUin", m.uin);
      (void)record->SetStr(u"strName", BaseData::Wide(m.name));
      (void)record->SetByte(u"cGender", m.gender);
    }
    *out = list.detach();
    return S_OK;
  }
  HRESULT GetOwnerUin(DWORD* uin) override {
    *uin = 0;
    for (const Member& m : members)
      if (m.owner) *uin = m.uin;
    return S_OK;
  }
  HRESULT AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override {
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
    return S_OK;
  }
  HRESULT FetchLastLoginTimes(IGroupRequestCallback* callback) override {
    lastLoginCallback = callback;
    return S_OK;
  }
 private:
  ~FakeGroup() = default;
};

// Answers a recorded call-back: -2, or a failure carrying `retCode`.
inline void Answer(ComPtr<IGroupRequestCallback>& callback, LONG code, DWORD retCode = 0, IBaseData* data = nullptr) {
  ASSERT_TRUE(callback);
  ComPtr<IBaseData> reply(data);
  if (!reply) (void)BaseData::CreateData(reply.put());
  if (retCode) (void)reply->SetDword(kCallbackRetCodeKey, retCode);
  const ComPtr<IGroupRequestCallback> held = std::move(callback);
  (void)held->OnResult(code, kGroup, reply.get());
}

struct Box {
  QString text;
  UINT kind;
};

class FakeServices final : public homedeck::groupmgmt::GroupMgmtServices {
 public:
  std::map<DWORD, ComPtr<FakeGroup>> groups;
  std::map<DWORD, std::pair<QString, BYTE>> contacts;  // name and gender
  bool contactService = true;
  std::vector<Box> boxes;
  HRESULT boxAnswer = E_FAIL;
  std::vector<DWORD> forgotten;
  std::vector<DWORD> picked;
  // Runs where the platform would run the contact picker.
  std::function<void(DWORD, CWnd*)> onPick;
  std::vector<DWORD> headEdits;
  std::vector<std::pair<DWORD, LONG>> chats;
  std::map<DWORD, DWORD> relations;
  ComPtr<ISinkHelper> recordSink;
  IUnknown* groupSink = nullptr;
  DWORD self = kSelf;
  // When set, every group number answers with this object (a real group in end-to-end tests).
  ComPtr<IGroup> realGroup;

  FakeGroup* group(DWORD number = kGroup) {
    auto& slot = groups[number];
    if (!slot) slot = FakeGroup::create();
    return slot.get();
  }

  ComPtr<IGroup> Group(DWORD number) override {
    if (realGroup) return realGroup;
    const auto found = groups.find(number);
    if (found == groups.end()) return {};
    return ComPtr<IGroup>(found->second.get());
  }
  HRESULT RequestGroupRecord(DWORD, ISinkHelper* sink) override {
    recordSink = sink;
    return S_OK;
  }
  QString GroupName(DWORD number) override { return u"Group "_s + QString::number(number); }
  bool RegisterGroupSink(IUnknown* sink) override {
    groupSink = sink;
    return true;
  }
  void UnregisterGroupSink(IUnknown* sink) override {
    if (groupSink == sink) groupSink = nullptr;
  }
  DWORD SelfUin() override { return self; }
  bool HasContactInfo() override { return contactService; }
  ComPtr<IBaseData> ContactInfo(DWORD uin, LONG) override {
    const auto found = contacts.find(uin);
    if (!contactService || found == contacts.end()) return {};
    ComPtr<IBaseData> record;
    (void)BaseData::CreateData(record.put());
    (void)record->SetStr(u"strName", BaseData::Wide(found->second.first));
    (void)record->SetByte(u"cGender", found->second.second);
    return record;
  }
  QString ContactName(DWORD uin) override { return u"name of "_s + QString::number(uin); }
  std::optional<DWORD> RelationType(DWORD uin) override {
    const auto found = relations.find(uin);
    return found == relations.end() ? std::optional<DWORD>(0) : std::optional<DWORD>(found->second);
  }
  void OpenChat(DWORD key, LONG type, IBaseData*) override { chats.emplace_back(key, type); }
  QString headFile;  // every contact's head picture
  QString HeadFile(DWORD, WORD) override { return headFile; }
  QString GroupHeadFile(DWORD) override { return {}; }
  QString SkinFile(const QString& relative) override { return relative; }
  QString Text(const QString& key) override { return u"text:"_s + key; }
  HRESULT MessageBox(const QString& text, UINT kind, CWnd*) override {
    boxes.push_back({text, kind});
    return boxAnswer;
  }
  void PickContacts(DWORD number, CWnd* opener) override {
    picked.push_back(number);
    if (onPick) onPick(number, opener);
  }
  void ForgetGroupOption(DWORD number) override { forgotten.push_back(number); }
  void GotoGroupHeadEdit(DWORD number) override { headEdits.push_back(number); }

  std::vector<QString> boxTexts() const {
    std::vector<QString> out;
    for (const Box& box : boxes) out.push_back(box.text);
    return out;
  }
};

}  // namespace groupmgmt_test

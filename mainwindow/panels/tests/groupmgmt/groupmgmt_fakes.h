// Stand-ins for what the group management dialog reaches: the shared fake group (member list,
// roles and information set by the test, requests recorded with call-backs the test answers),
// and the services seam with contact records, message boxes answered by the test, and records
// of the manager calls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/group.h"
#include "interfaces/group_callbacks.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_group.h"

namespace groupmgmt_test {

using namespace Qt::StringLiterals;

inline constexpr DWORD kSelf = 10000;
inline constexpr DWORD kGroup = 4000000001u;  // above 2^31: shown unsigned

using Member = testing_stubs::FakeGroup::Member;
using testing_stubs::FakeGroup;

// Answers a recorded call-back: -2, or a failure carrying `retCode`.
inline void Answer(ComPtr<IGroupRequestCallback>& callback, LONG code, DWORD retCode = 0, IBaseData* data = nullptr) {
  ASSERT_TRUE(callback);
  ComPtr<IBaseData> reply(data);
  if (!reply) (void)BaseData::CreateData(reply.Put());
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
    if (!slot) {
      slot = FakeGroup::Make(number);
      (void)BaseData::CreateData(slot->info.Put());
      (void)slot->info->SetStr(u"strGroupName", u"Class A");
      (void)slot->info->SetStr(u"strGroupGonggao", u"<b>notice</b>");
      (void)slot->info->SetStr(u"strGroupJianjie", u"intro");
      (void)slot->info->SetByte(u"cReceiveMsgType", 4);
      (void)slot->info->SetDword(u"dwGroupOption", 2);
    }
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
    (void)BaseData::CreateData(record.Put());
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

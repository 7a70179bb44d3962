// Kernel's group service as tests watch it: the groups it hands out, its group numbers and its
// channels come from what the test sets; common receive-type writes and group list-info
// requests are recorded (hooks run after them); every other operation answers E_NOTIMPL. A test
// core can serve it as a component.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "shared/base_data.h"
#include "testing/stubs/group_stubs.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeGroupMgr final : public ComObject<FakeGroupMgr, SingleThreadCount, GroupMgrStub, ServedComponent> {
 public:
  struct Channel {
    DWORD number;
    QString name;
    BYTE type;
    DWORD priority;
  };
  struct ListRequest {
    std::vector<DWORD> ids;
    DWORD key;
    BOOL useLocal;
  };

  std::function<ComPtr<IGroup>(DWORD)> makeGroup;  // null answer: an unknown group (E_INVALIDARG)
  std::function<std::vector<DWORD>()> groupNumbers;
  std::vector<Channel> channels;
  bool offersChannels = true;  // false: GetChannelList answers E_NOTIMPL like the other operations

  std::vector<BYTE> commonTypes;  // every SetPriorRecvMsgTypeForAll
  std::function<void(BYTE)> onCommonType;

  // FetchGroupListInfo answers the records of `known` at once (S_FALSE); when any group is
  // not known, it keeps the call-back for the test to answer.
  std::map<DWORD, ComPtr<IBaseData>> known;
  std::vector<ListRequest> requests;
  ComPtr<IGroupRequestCallback> callback;

  // Group searches by number (FetchGroupSummary) and by condition (FindGroups), with the
  // call-back of the last one.
  std::vector<DWORD> summaryRequests;
  std::vector<ComPtr<IBaseData>> conditions;
  ComPtr<ISinkHelper> searchSink;

  // The most active groups (FetchPopularGroups): the kinds asked for and the last call-back.
  std::vector<BYTE> popularRequests;
  ComPtr<IGroupRequestCallback> popularCallback;
  HRESULT FetchPopularGroups(BYTE type, IGroupRequestCallback* sink) override {
    popularRequests.push_back(type);
    popularCallback = ComPtr<IGroupRequestCallback>(sink);
    return S_OK;
  }

  HRESULT FetchGroupSummary(DWORD group, ISinkHelper* sink) override {
    summaryRequests.push_back(group);
    searchSink = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  HRESULT FindGroups(IBaseData* condition, ISinkHelper* sink) override {
    conditions.emplace_back(condition);
    searchSink = ComPtr<ISinkHelper>(sink);
    return S_OK;
  }
  HRESULT GetGroup(DWORD number, IGroup** object) override {
    if (!object) return E_POINTER;
    ComPtr<IGroup> group = makeGroup ? makeGroup(number) : ComPtr<IGroup>();
    if (!group) return E_INVALIDARG;
    *object = group.Detach();
    return S_OK;
  }
  HRESULT GetGroupList(IBaseArray** groups) override {
    if (!groups) return E_POINTER;
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.Put())) return E_OUTOFMEMORY;
    if (groupNumbers)
      for (DWORD number : groupNumbers()) (void)list->AddDword(number);
    *groups = list.Detach();
    return S_OK;
  }
  HRESULT SetPriorRecvMsgTypeForAll(BYTE type) override {
    commonTypes.push_back(type);
    if (onCommonType) onCommonType(type);
    return S_OK;
  }
  HRESULT GetChannelList(IBaseArray** out) override {
    if (!offersChannels) return GroupMgrStub::GetChannelList(out);
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.Put())) return E_OUTOFMEMORY;
    for (const Channel& channel : channels) {
      ComPtr<IBaseData> entry;
      if (!BaseData::CreateData(entry.Put())) return E_OUTOFMEMORY;
      (void)entry->SetDword(u"dwChnlUin", channel.number);
      (void)entry->SetStr(u"strChnlName", BaseData::Wide(channel.name));
      (void)entry->SetByte(u"cChnlType", channel.type);
      (void)entry->SetDword(u"dwChnlSeq", 0);
      (void)entry->SetDword(u"dwChnlPriority", channel.priority);
      (void)list->AddData(entry.get());
    }
    *out = list.Detach();
    return S_OK;
  }
  HRESULT FetchGroupListInfo(IBaseArray* groups, IBaseArray* records, DWORD key, IGroupRequestCallback* sink,
                             BOOL useLocal) override {
    ListRequest request{{}, key, useLocal};
    UINT count = 0;
    (void)groups->GetCount(&count);
    bool remote = false;
    for (UINT i = 0; i < count; ++i) {
      DWORD id = 0;
      (void)groups->GetDword(i, &id);
      request.ids.push_back(id);
      if (const auto it = known.find(id); it != known.end())
        (void)records->AddData(it->second.get());
      else
        remote = true;
    }
    requests.push_back(request);
    if (!remote) return S_FALSE;
    callback = ComPtr<IGroupRequestCallback>(sink);
    return S_OK;
  }

 private:
  ~FakeGroupMgr() = default;
};

}  // namespace testing_stubs

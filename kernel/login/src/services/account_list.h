// The account's list downloads. The buddy list comes in pages; it is announced, and its
// server time stamp stored, only once the last page has arrived, so a failed page leaves the
// old list and the old time stamp (and the next download asks again from there).
#pragma once

#include <vector>

#include "interfaces/account_list.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "services/service_source.h"

namespace kernel {

class ZV_TEST_API CAccountList final
    : public ComObject<CAccountList, SingleThreadCount, IAccountList, DispatchStub<IIMObject>, ICSReplySink> {
 public:
  // Pages the server may ask for in one buddy download before it is given up.
  static constexpr DWORD kMaxPages = 100;

  CAccountList() = default;

  HRESULT UpdateList(ISinkHelper* sink) override;
  HRESULT UpdateChannelList(ISinkHelper* sink) override;
  HRESULT UpdateDicussList(ISinkHelper* sink) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override;
  HRESULT OnTimeOut(IBaseData* request) override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 private:
  ~CAccountList() override;

  DWORD OwnUin() const;
  DWORD StoredTimeStamp() const;
  void StoreTimeStamp(DWORD stamp) const;
  template <typename Sink, typename Call>
  void Announce(Call call) const;

  HRESULT SendBuddyPage(const QByteArray& cookie);
  HRESULT OnBuddyPage(IBaseData* reply);
  void FinishBuddies(LONG code, IBaseData* data);

  HRESULT OnChannelReply(IBaseData* reply);
  void FailChannel(LONG code, IBaseData* data);
  HRESULT StartGroupFetch();
  HRESULT OnGroupReply(IBaseData* reply);
  void FinishGroups(LONG code, IBaseData* data);

  HRESULT OnDiscussReply(IBaseData* reply);
  void FinishDiscussions(LONG code, IBaseData* data);

  std::vector<ComPtr<IBaseData>> m_buddyRecords;  // every page's records of the download
  DWORD m_pageCount = 0;
  DWORD m_serverTimeStamp = 0;  // of the latest page, stored when the download completes
  CCallbackSinkList m_buddySinks;
  CCallbackSinkList m_groupSinks;
  CCallbackSinkList m_discussSinks;
  // Callers of UpdateChannelList: they wait for the group list that follows the channel list.
  std::vector<ComPtr<ISinkHelper>> m_channelWaiters;
  bool m_channelBusy = false;
  ServiceSource m_services = PlatformService;
};

}  // namespace kernel

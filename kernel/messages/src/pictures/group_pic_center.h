// The group picture transfer center: queues uploads per group or discussion (one at a time)
// and downloads per file server (two at a time), runs them on transfer jobs and reports each
// outcome once to the caller's call-back.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "interfaces/group_pictures.h"
#include "interfaces/platform_core.h"
#include "pictures/group_pic_job.h"
#include "port/visibility.h"
#include "services/service_source.h"

template <typename Owner>
class OwnerTimerSink;

namespace grouppic {

class ZV_TEST_API CGroupPicTransferCenter final
    : public ComObject<CGroupPicTransferCenter, SingleThreadCount, DispatchStub<IIMObject>, IGroupPicTransferCenter>,
      public GroupPicJobOwner {
 public:
  explicit CGroupPicTransferCenter(ServiceSource services = kernel::PlatformService);

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

  HRESULT SendFile(WORD appType, BYTE groupType, DWORD group, LPCWSTR path, IGroupPicSendSink* sink,
                   DWORD* cookie) override;
  HRESULT RecvFile(WORD appType, BYTE groupType, DWORD group, LPCWSTR path, DWORD fileId, DWORD serverIp,
                   WORD serverPort, const BYTE* key, IGroupPicGetSink* sink, DWORD* cookie) override;
  HRESULT CancelSend(DWORD cookie) override;
  HRESULT CancelRecv(DWORD cookie) override;

  void OnJobResult(GroupPicJob* job, std::unique_ptr<GroupPicTask> task, LONG code, const QString& message) override;

  // Delivers the oldest pending failure (the posted call).
  void DeliverFailure(UINT postId);

  // The number of tasks waiting in lists (tests).
  std::size_t WaitingCount() const;

 private:
  ~CGroupPicTransferCenter() override;

  using UploadKey = std::pair<BYTE, DWORD>;
  struct UploadQueue {
    std::deque<std::unique_ptr<GroupPicTask>> waiting;
    std::unique_ptr<GroupPicJobPost> job;
  };
  struct DownloadQueue {
    std::deque<std::unique_ptr<GroupPicTask>> waiting;
    std::unique_ptr<GroupPicJobGet> jobs[2];
  };
  struct PendingFailure {
    UINT postId = 0;
    DWORD cookie = 0;
    LONG code = 0;
    QString message;
    ComPtr<IGroupPicGetSink> getSink;
    ComPtr<IGroupPicSendSink> sendSink;
  };

  void SendNextTask(const UploadKey& key);
  void RecvNextTask(DWORD serverIp);
  void AddFailure(const GroupPicTask& task, LONG code, const QString& message);
  // Logs a failed upload or download ("Send" or "Recv") and queues its failure.
  void FailTask(const QString& direction, const GroupPicTask& task, LONG code, const QString& message);
  static DWORD NextCookie(DWORD& counter);

  ServiceSource m_services;  // handed to each job
  std::map<UploadKey, UploadQueue> m_uploads;
  std::map<DWORD, DownloadQueue> m_downloads;
  std::deque<PendingFailure> m_failures;
  DWORD m_sendCookie = 0;
  DWORD m_recvCookie = 0;
  UINT m_postId = 0;
  ComPtr<OwnerTimerSink<CGroupPicTransferCenter>> m_post;
};

}  // namespace grouppic

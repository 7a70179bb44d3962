// The transfer jobs of the group picture center: one job owns one TCP connection to a group
// file server and runs one transfer at a time on it, a download (GroupPicJobGet) or an upload
// (GroupPicJobPost). A successful job keeps its connection for the next transfer for a while.
#pragma once

#include <memory>
#include <set>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "interfaces/group_pictures.h"
#include "pictures/group_pic_codec.h"
#include "port/com.h"

class VConnectTCP;
class VTCPSocket;
struct IFile;
template <typename Owner>
class OwnerTimerSink;

namespace grouppic {

// One requested file.
struct GroupPicTask {
  DWORD group = 0;
  BYTE groupType = 0;
  WORD appType = 0;
  DWORD cookie = 0;
  QString path;
  DWORD fileId = 0;
  DWORD serverIp = 0;  // network byte order
  WORD serverPort = 0;
  QByteArray key;  // 16 bytes or empty
  ComPtr<IGroupPicGetSink> getSink;
  ComPtr<IGroupPicSendSink> sendSink;
};

class GroupPicJob;

// The center, as the jobs see it.
class GroupPicJobOwner {
 public:
  // The job has ended its task and hands it back.
  virtual void OnJobResult(GroupPicJob* job, std::unique_ptr<GroupPicTask> task, LONG code, const QString& message) = 0;

 protected:
  ~GroupPicJobOwner() = default;
};

// Timer numbers of a job.
inline constexpr UINT kTimerConnect = 100;
inline constexpr UINT kTimerNoData = 200;
inline constexpr UINT kTimerCloseTcp = 300;
inline constexpr UINT kNoDataMs = 20000;
inline constexpr UINT kCloseTcpMs = 180000;
inline constexpr DWORD kDataBufferSize = 10240;

class JobLink;

class GroupPicJob {
 public:
  GroupPicJob(const ServiceSource& services, GroupPicJobOwner& owner, const char16_t* logTag);
  virtual ~GroupPicJob();
  GroupPicJob(const GroupPicJob&) = delete;
  GroupPicJob& operator=(const GroupPicJob&) = delete;

  // False only when the job is working already. A job that fails at once has reported it.
  bool Start(std::unique_ptr<GroupPicTask> task);
  void Stop(bool closeConnection);
  // Stops the transfer with its connection closed and drops its task; nobody is told.
  void Cancel();
  bool IsWorking() const { return m_working; }
  const GroupPicTask* Task() const { return m_task.get(); }

  void OnTimer(UINT id);

  // Called by the link object.
  void OnConnectResult(LPCWSTR error, VTCPSocket* stream);
  void OnRecv(LPCWSTR error, int length, const BYTE* data);
  void OnClose();
  virtual void OnWritable() {}

 protected:
  virtual void SendRequest() = 0;
  virtual void OnRecvPacket(const RelayHeader& header) = 0;
  virtual void OnJobEnd(LONG code, const QString& message) = 0;
  virtual void OnCancelled() {}

  // Hands the task back to the center; the last thing a job does for a transfer.
  void Report(LONG code, const QString& message);
  // True when the whole packet was taken.
  bool SendPacket(const CBuffer& packet);
  void StartTimer(UINT id, UINT ms);
  void KillTimer(UINT id);
  void ResetTransfer();
  void Log(LONG level, const QString& text) const;
  QString CookieText() const;

  ServiceSource m_services;  // where the server lists, the host resolver and the codec's services are found
  GroupPicCodec m_codec;
  std::unique_ptr<GroupPicTask> m_task;
  bool m_working = false;
  QByteArray m_buffer;  // the data buffer, made when needed
  DWORD m_fill = 0;
  DWORD m_sendPos = 0;
  DWORD m_fileLength = 0;
  DWORD m_transferred = 0;
  VTCPSocket* m_connection = nullptr;  // one reference while held

 private:
  void BuildServerList();
  void Connect();
  void NextServer();
  void ReleaseConnection(bool close);
  void DropConnector();

  GroupPicJobOwner& m_owner;
  const char16_t* m_tag;
  QStringList m_servers;
  bool m_firstFailure = false;
  VConnectTCP* m_connector = nullptr;  // one reference while connecting
  ComPtr<JobLink> m_link;
  ComPtr<OwnerTimerSink<GroupPicJob>> m_timer;
  std::set<UINT> m_armed;  // timers started and neither fired nor killed since
  DWORD m_generation = 0;  // one more per Start, so a re-entrant Start is noticed
};

class GroupPicJobGet final : public GroupPicJob {
 public:
  GroupPicJobGet(const ServiceSource& services, GroupPicJobOwner& owner);
  ~GroupPicJobGet() override;
  void OnWritable() override { SendHashEcho(); }

 protected:
  void SendRequest() override;
  void OnRecvPacket(const RelayHeader& header) override;
  void OnJobEnd(LONG code, const QString& message) override;
  void OnCancelled() override;

 private:
  void OnGetReply();
  void OnData();
  void SendHashEcho();
  void Finish();
  bool CreateTempFile();
  bool WriteBuffer();
  void CloseTempFile();

  ComPtr<IFile> m_file;
  QString m_tempPath;
  bool m_echoPending = false;
  QByteArray m_digest;
};

class GroupPicJobPost final : public GroupPicJob {
 public:
  GroupPicJobPost(const ServiceSource& services, GroupPicJobOwner& owner);
  ~GroupPicJobPost() override;

 protected:
  void SendRequest() override;
  void OnRecvPacket(const RelayHeader& header) override;
  void OnJobEnd(LONG code, const QString& message) override;

 private:
  void OnPostReply();
  void OnDataReply();
  void StartSending();
  void ReadAndSend();
  void SendChunk();
  void EndSuccessfully();

  ComPtr<IFile> m_file;
};

}  // namespace grouppic

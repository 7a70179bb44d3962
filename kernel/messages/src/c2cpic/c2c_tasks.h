// The picture transfers with one peer: send tasks wait for the peer's list of wanted names and
// then send file after file over the connection the peer opened; receive tasks open a
// connection to the peer, send the wanted names and take the offered files. One task of each
// kind runs at a time, in the order added.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "c2cpic/c2c_environment.h"
#include "interfaces/timer_sink.h"
#include "port/visibility.h"

namespace c2cpic {

// One picture: its element's GUID, its local file, the name both sides use for it and (when
// receiving) the digest the arriving bytes must have.
struct PictureEntry {
  GUID guid{};
  QString localPath;
  QString transferName;
  QByteArray digest;
};

// The application picture connections name; the shipped configuration offers peers' requests
// for it to the picture service.
inline constexpr GUID kPictureApp = "{00000000-0000-0000-0000-00000000006B}"_guid;

namespace TaskState {
inline constexpr int kNew = 1;
inline constexpr int kReady = 2;
inline constexpr int kRunning = 3;
inline constexpr int kEnded = 4;
}  // namespace TaskState

// The file-list payload: a count byte, then per name a length byte and the name in UTF-16LE.
ZV_TEST_API QByteArray EncodeFileList(const std::vector<QString>& names);
// False for a payload that cannot be read.
[[nodiscard]] ZV_TEST_API bool DecodeFileList(const QByteArray& payload, std::vector<QString>& names);

class PeerTasks {
 public:
  static constexpr UINT kDelayMs = 5000;
  static constexpr UINT kTimeOutMs = 30000;

  PeerTasks(DWORD peer, std::shared_ptr<C2CEnvironment> environment);
  ~PeerTasks();
  PeerTasks(const PeerTasks&) = delete;
  PeerTasks& operator=(const PeerTasks&) = delete;

  [[nodiscard]] bool AddSendTask(std::vector<PictureEntry> entries);
  [[nodiscard]] bool AddReceiveTask(std::vector<PictureEntry> entries);
  // The peer asks for a long connection (session) to fetch pictures: it becomes the send
  // connection.
  [[nodiscard]] bool AcceptConnection(DWORD session);
  // Closes both connections and drops every task.
  void Close();

  std::size_t TaskCount() const { return m_tasks.size(); }

 private:
  struct Task;
  class Forwarder;

  void OnSendData(const BYTE* buffer, DWORD size);
  void OnReceiveEvent(DWORD event);
  bool OpenReceiveConnection();
  void FireNext(bool send);
  void Start(Task& task);
  HRESULT OnFileRequest(DWORD id, const QString& name);
  void OnFileEnd(DWORD id, bool failed);
  void OnTimer(DWORD id, UINT which);
  void RestartTimeOuts();
  void Report(const std::vector<PictureEntry>& entries, BYTE status);
  void AfterReport(DWORD id);
  void EndTask(DWORD id);
  Task* FindTask(DWORD id);
  void StopTask(Task& task);

  DWORD m_peer;
  std::shared_ptr<C2CEnvironment> m_environment;
  DWORD m_nextId = 1;
  ComPtr<ILongConnection> m_sendConnection;
  ComPtr<ILongConnection> m_receiveConnection;
  ComPtr<Forwarder> m_sendSink;
  ComPtr<Forwarder> m_receiveSink;
  std::vector<std::unique_ptr<Task>> m_tasks;
};

}  // namespace c2cpic

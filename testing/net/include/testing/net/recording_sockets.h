// Socket objects that record what is written to them instead of sending it, and hand test
// bytes to their sinks: a TCP stream and a UDP object. A test scripts how much each write
// takes.
#pragma once

#include <deque>
#include <vector>

#include <QByteArray>
#include <QString>

#include "network/socket_base.h"
#include "port/com.h"

namespace testing_net {

class RecordingTcpStream final : public VTCPSocket {
 public:
  static ComPtr<RecordingTcpStream> Create();

  // Each write takes the next scripted count (-1 refuses, fewer than the length cuts the
  // write short); with no script left a write takes everything.
  int Send(const BYTE* data, int length) override;
  void Close() override { ++closes; }
  BOOL IsValid() override { return TRUE; }
  BOOL SetSockOpt(int, const void*, int, int) override { return TRUE; }
  BOOL GetSockOpt(int, void*, int*, int) override { return FALSE; }
  BOOL Detach(int*) override { return FALSE; }
  BOOL AsyncSelect(long events) override;
  BOOL GetPeerName(QString&, UINT&) override { return FALSE; }
  BOOL GetSockName(QByteArray&, UINT&) override { return FALSE; }
  void AddSink(VTCPSocketSink* sink) override;
  void RemoveSink(VTCPSocketSink* sink) override;
  // Records the token; answers `attachAnswer`.
  BOOL AttachToRecvThread(void* token) override;

  // Calls every sink as the connection would.
  void DeliverWritable();
  void Deliver(const QByteArray& bytes);
  void DeliverClose();

  std::deque<int> script;
  std::vector<QByteArray> writes;  // the bytes each write took
  std::vector<long> selects;
  std::vector<VTCPSocketSink*> sinks;
  BOOL attachAnswer = TRUE;
  void* attachedToken = nullptr;
  int closes = 0;

 private:
  RecordingTcpStream() = default;
  ~RecordingTcpStream() override = default;
};

class RecordingUdp final : public VUDPObject {
 public:
  struct Datagram {
    QString host;
    UINT port;
    QByteArray data;
  };
  static ComPtr<RecordingUdp> Create();

  void SetProxy(const tagProxyInfo&) override {}
  BOOL Open(const tagUDPOpenParam&) override { return TRUE; }
  // Records the datagram and answers `sendAnswer`.
  int SendTo(const QString& host, UINT port, int length, const BYTE* data) override;
  void Close() override { ++closes; }
  BOOL IsOpen() override { return TRUE; }
  int GetSockOpt(int, int*) override { return 0; }
  BOOL SetSockOpt(int, const void*, int) override { return TRUE; }
  BOOL GetPeerName(QString&, UINT&) override { return FALSE; }
  BOOL GetSockName(QByteArray&, UINT&) override { return FALSE; }
  void AddSink(VUDPObjectSink* sink) override;
  void RemoveSink(VUDPObjectSink* sink) override;
  BOOL AttachToRecvThread(void* token) override;

  void Deliver(const QString& host, UINT port, const QByteArray& bytes);
  void DeliverClose();

  std::vector<Datagram> sent;
  std::vector<VUDPObjectSink*> sinks;
  // Every send answers this; kWhole answers the length.
  static constexpr int kWhole = -2;
  int sendAnswer = kWhole;
  BOOL attachAnswer = TRUE;
  void* attachedToken = nullptr;
  int closes = 0;

 private:
  RecordingUdp() = default;
  ~RecordingUdp() override = default;
};

}  // namespace testing_net

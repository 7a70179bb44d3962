// The reliable sender below the channels. It keeps every packet that the caller wants
// repeated under a 32-bit cookie (never 0), sends it, repeats it every few seconds and
// reports it through a time-out call-back when its retries are used up, unless the caller
// deletes it first. While paused it queues packets and sends them all on resume.
//
// CUDPDataSender sends datagrams through a VUDPObject; CTCPDataSender writes to a VTCPSocket.
// Everything runs on the main thread.
#pragma once

#include <map>

#include <QByteArray>
#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct ITimerSink;
class VUDPObject;
class VTCPSocket;
class CDataSenderBase;

// Send settings of a packet, read from the settings data object of SendData.
inline constexpr BYTE kDefaultPacketPerTime = 1;
inline constexpr BYTE kDefaultRetryLimit = 3;
inline constexpr DWORD kDefaultRetryInterval = 5;  // seconds

class ZV_TEST_API VUDPDataSenderTimeOutCallback {
 public:
  VUDPDataSenderTimeOutCallback() = default;
  VUDPDataSenderTimeOutCallback(const VUDPDataSenderTimeOutCallback&) = default;
  VUDPDataSenderTimeOutCallback& operator=(const VUDPDataSenderTimeOutCallback&) = default;

  // `address` is null and `port` 0 when the time-out was forced.
  virtual void OnSendDataTimeOut(CDataSenderBase* sender, LPCWSTR address, WORD port, DWORD cookie) = 0;

 protected:
  ~VUDPDataSenderTimeOutCallback() = default;
};

struct tagUDPPacket {
  QByteArray payload;
  BYTE packetPerTime = kDefaultPacketPerTime;
  DWORD retryInterval = kDefaultRetryInterval;
  BYTE retryLimit = kDefaultRetryLimit;  // never 255
  BYTE tries = 0;
  // Timer ticks that found the sender paused; more than the retry limit time the packet out.
  BYTE pausedTicks = 0;
  QString destAddress;
  WORD destPort = 0;  // 0 until the packet is first sent
};

// The common part of both senders: packet map, cookies, timers, pause and settings.
class ZV_API CDataSenderBase {
 public:
  CDataSenderBase(const CDataSenderBase&) = delete;
  CDataSenderBase& operator=(const CDataSenderBase&) = delete;
  // Drops every packet without reporting it and stops the timers.
  ZV_LOCAL virtual ~CDataSenderBase();

  // Null: time-outs are not reported.
  void SetTimeOutCallback(VUDPDataSenderTimeOutCallback* callback);
  void SetDestAddr(const QString& address, WORD port);
  ZV_LOCAL void GetDestAddr(QString& address, WORD& port) const;
  ZV_LOCAL int IsPaused() const;
  // Going from paused to running sends every queued packet once.
  void PauseSendData(int pause);

  // Queues and sends one packet; 1 when taken, 0 when refused (bad arguments, not ready).
  // A non-zero *cookie is kept as the packet's cookie; 0 asks for a new one.
  [[nodiscard]] int SendData(IBaseData* settings, int length, const BYTE* data, DWORD* cookie, int retry);
  // 1 when the cookie was queued.
  int DeletePacket(DWORD cookie);
  // Drops every packet without reporting it.
  ZV_LOCAL void DeleteAllPacket();
  // Drops every packet and reports each as timed out, with a null address.
  void ForceAllPacketsTimeOut();
  std::size_t GetPacketCount() const { return m_packets.size(); }

 protected:
  ZV_LOCAL CDataSenderBase();

  virtual bool HasSocket() const = 0;
  // Sends the packet's copies now (the destination port is already filled in).
  virtual void TransmitPacket(const tagUDPPacket& packet) = 0;
  virtual DWORD NextCookie() = 0;
  // The UDP sender logs its argument and state assertions; the stream sender is silent.
  virtual bool LogsAssertions() const = 0;
  virtual bool& ReentryFlag() = 0;

  ZV_LOCAL int IsReadyToSendData() const;
  ZV_LOCAL void ApplySettings(IBaseData* settings, tagUDPPacket& packet) const;
  ZV_LOCAL void InternalSendData(tagUDPPacket& packet);
  ZV_LOCAL void SendAllData();
  // One retry step of one packet; always 0.
  ZV_LOCAL long OnTimer(UINT cookie);
  // Drops the packet and reports it with its destination.
  ZV_LOCAL void TimeOut(std::map<DWORD, tagUDPPacket>::iterator packet);

  ZV_LOCAL void KillPacketTimer(DWORD cookie);

 private:
  class TimerSink;
  friend class TimerSink;

  QString m_destAddress;
  WORD m_destPort = 0;
  int m_paused = 0;
  std::map<DWORD, tagUDPPacket> m_packets;
  VUDPDataSenderTimeOutCallback* m_callback = nullptr;
  ComPtr<TimerSink> m_timerSink;
};

class ZV_API CUDPDataSender : public CDataSenderBase {
 public:
  CUDPDataSender();
  ~CUDPDataSender() override;

  // Holds `socket` with one reference (releasing the one held); null reports every queued
  // packet as timed out.
  void SetSocket(VUDPObject* socket);
  // The next cookie of the process-wide counter: adds 1 and skips 0.
  ZV_LOCAL static DWORD GetNextCookie();

 protected:
  bool HasSocket() const override { return m_socket != nullptr; }
  ZV_LOCAL void TransmitPacket(const tagUDPPacket& packet) override;
  DWORD NextCookie() override { return GetNextCookie(); }
  bool LogsAssertions() const override { return true; }
  ZV_LOCAL bool& ReentryFlag() override;

 private:
  VUDPObject* m_socket = nullptr;
};

class CTCPDataSender : public CDataSenderBase {
 public:
  CTCPDataSender();
  ~CTCPDataSender() override;

  // A stream becomes the transport only when its peer address can be had; that address
  // becomes the default destination. Null releases the stream and reports every queued
  // packet as timed out.
  void SetSocket(VTCPSocket* stream);
  // A second process-wide counter, independent of the UDP sender's.
  static DWORD GetNextCookie();

 protected:
  bool HasSocket() const override { return m_stream != nullptr; }
  void TransmitPacket(const tagUDPPacket& packet) override;
  DWORD NextCookie() override { return GetNextCookie(); }
  bool LogsAssertions() const override { return false; }
  bool& ReentryFlag() override;

 private:
  VTCPSocket* m_stream = nullptr;
};

// The abstract socket objects every connection kind hands out: connected TCP streams,
// connectors, listeners and UDP objects, with their sinks and parameter records.
//
// Texts given to sinks are NUL-terminated UTF-16 strings; an error text of null means
// success. Socket-layer errors name the failing operation and the errno value, with the
// system's message appended as ",ErrorMsg:%s" when there is one.
#pragma once

#include <atomic>

#include <QByteArray>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct tagProxyInfo;

// Network event bits, as the socket notices carry them in the low word of lParam.
inline constexpr long FD_READ = 1;
inline constexpr long FD_WRITE = 2;
inline constexpr long FD_OOB = 4;
inline constexpr long FD_ACCEPT = 8;
inline constexpr long FD_CONNECT = 16;
inline constexpr long FD_CLOSE = 32;
inline constexpr long FD_ALL_EVENTS = 63;

// Messages of the socket notification window "CIMSocketWnd".
inline constexpr UINT WM_SOCKET_NOTIFY = 883;         // wParam handle, lParam event | error << 16
inline constexpr UINT WM_SOCKET_DEAD = 884;           // wParam handle
inline constexpr UINT WM_RECVTHREAD_DROPPED = 0x400;  // wParam socket object, lParam handle

// Largest packet a framed stream sends or accepts.
inline constexpr int MAX_TCP_PACKAGE_SIZE = 102400;

// Socket option levels and names as callers written for the other platform pass them;
// the socket objects translate them (the native values are accepted as well).
inline constexpr int ZV_SOL_SOCKET = 0xFFFF;
inline constexpr int ZV_SO_SNDBUF = 0x1001;
inline constexpr int ZV_SO_RCVBUF = 0x1002;

// A plain reference count shared by the socket objects. Releasing at zero destroys the
// object through Destroy; releasing an object whose count is already 0 does nothing.
class ZV_API VRefObject {
 public:
  ULONG AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release();
  ULONG RefCount() const { return m_refs.load(std::memory_order_relaxed); }

  virtual void Destroy();

 protected:
  VRefObject() = default;
  virtual ~VRefObject();

 private:
  std::atomic<ULONG> m_refs{0};
};

class ZV_TEST_API VTCPSocketSink {
 public:
  virtual void OnSend(LPCWSTR error) = 0;
  // `data` is valid only during the call.
  virtual void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) = 0;
  virtual void OnClose(LPCWSTR error) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~VTCPSocketSink() = default;
};

// A connected TCP stream: a plain byte stream, or one cut into length-prefixed packets.
class ZV_TEST_API VTCPSocket : public VRefObject {
 public:
  // Bytes taken, or -1.
  virtual int Send(const BYTE* data, int length) = 0;
  virtual void Close() = 0;
  virtual BOOL IsValid() = 0;
  virtual BOOL SetSockOpt(int option, const void* value, int length, int level) = 0;
  virtual BOOL GetSockOpt(int option, void* value, int* length, int level) = 0;
  // Hands out the socket handle and unbinds it from this object.
  virtual BOOL Detach(int* handle) = 0;
  virtual BOOL AsyncSelect(long events) = 0;
  // Peer address as dotted text and port in host order.
  virtual BOOL GetPeerName(QString& address, UINT& port) = 0;
  // Local address as 8-bit dotted text and port in host order.
  virtual BOOL GetSockName(QByteArray& address, UINT& port) = 0;
  virtual void AddSink(VTCPSocketSink* sink) = 0;
  virtual void RemoveSink(VTCPSocketSink* sink) = 0;
  // Non-null token: read on the receive thread from now on; null: back on the main thread.
  virtual BOOL AttachToRecvThread(void* token) = 0;
};

class ZV_TEST_API VConnectTCPSink {
 public:
  // Exactly one of error and stream is null. A sink that keeps the stream adds a reference.
  virtual void OnConnect(LPCWSTR error, VTCPSocket* stream) = 0;

 protected:
  ~VConnectTCPSink() = default;
};

class ZV_TEST_API VListenTCPSink {
 public:
  virtual void OnListen(LPCWSTR error, LPCWSTR address, UINT port) = 0;
  // The listener holds no reference during the call; a sink that keeps the stream adds one.
  virtual void OnAccept(LPCWSTR error, VTCPSocket* stream) = 0;

 protected:
  ~VListenTCPSink() = default;
};

class ZV_TEST_API VUDPObjectSink {
 public:
  virtual void OnOpen(LPCWSTR error, LPCWSTR address, UINT port) = 0;
  virtual void OnRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled) = 0;
  virtual void OnClose(LPCWSTR error) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~VUDPObjectSink() = default;
};

// Framing of a stream: with `combine` set the stream delivers whole packets whose total
// length sits at `lengthOffset`, 16 bits wide for kind 4 and 32 bits for kind 6, big-endian
// when `networkOrder` is set.
struct tagConnectParam {
  QString host;  // host name or dotted address
  UINT port = 0;
  int combine = 0;
  int lengthOffset = -1;
  int lengthKind = 0;
  int networkOrder = 1;
};

struct tagListenParam {
  int combine = 0;
  int reserved = 0;
  UINT port = 0;  // 0: the system chooses
  int lengthOffset = -1;
  int lengthKind = 0;
  int networkOrder = 1;
};

struct tagUDPOpenParam {
  WORD firstPort = 0;  // wanted local port range; 0, 0 for any
  WORD lastPort = 0;
  QString host;  // default peer
  WORD port = 0;
};

class ZV_TEST_API VConnectTCP : public VRefObject {
 public:
  virtual void SetProxy(const tagProxyInfo& proxy) = 0;
  // Non-zero when the attempt started; the outcome arrives through the sinks.
  virtual BOOL Connect(const tagConnectParam& param) = 0;
  virtual void Close() = 0;
  virtual void AddSink(VConnectTCPSink* sink) = 0;
  virtual void RemoveSink(VConnectTCPSink* sink) = 0;
};

class ZV_TEST_API VListenTCP : public VRefObject {
 public:
  virtual void SetProxy(const tagProxyInfo& proxy) = 0;
  virtual BOOL Open(const tagListenParam& param) = 0;
  virtual void Close() = 0;
  virtual void AddSink(VListenTCPSink* sink) = 0;
  virtual void RemoveSink(VListenTCPSink* sink) = 0;
};

class ZV_TEST_API VUDPObject : public VRefObject {
 public:
  virtual void SetProxy(const tagProxyInfo& proxy) = 0;
  virtual BOOL Open(const tagUDPOpenParam& param) = 0;
  // Count sent, or -1 (0 through a SOCKS5 relay).
  virtual int SendTo(const QString& host, UINT port, int length, const BYTE* data) = 0;
  virtual void Close() = 0;
  virtual BOOL IsOpen() = 0;
  // Socket-level option; returns the length of the value, 0 on failure.
  virtual int GetSockOpt(int option, int* value) = 0;
  virtual BOOL SetSockOpt(int option, const void* value, int length) = 0;
  virtual BOOL GetPeerName(QString& address, UINT& port) = 0;
  virtual BOOL GetSockName(QByteArray& address, UINT& port) = 0;
  virtual void AddSink(VUDPObjectSink* sink) = 0;
  virtual void RemoveSink(VUDPObjectSink* sink) = 0;
  virtual BOOL AttachToRecvThread(void* token) = 0;
};

// Recording sinks for the socket tests. Every call-back is recorded with its texts copied.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include "network/socket_base.h"

namespace socktest {

// Stores what socket call-backs report, so that a test can run the event loop until a count or a
// buffer changes and then compare the values. Received data is kept under a lock because a stream
// may be read on another thread than the test's. Sinks that are handed streams take a reference to
// each and release it when destroyed, and Held does the same for objects made by a factory. A null
// text becomes a null QString, so isNull() on a stored error means that none was reported.
inline QString text(LPCWSTR s) { return s ? QString::fromUtf16(s) : QString(); }

struct StreamSink : VTCPSocketSink {
  std::mutex lock;
  QByteArray received;
  std::vector<int> packets;
  QStringList errors;
  // Atomic because tests poll the counters without the lock while a call-back may be running on
  // the receive thread.
  std::atomic<int> sends{0};
  std::atomic<int> closes{0};
  QString closeError;
  std::atomic<bool> onOtherThread{false};
  // Taken when the sink is constructed, so the sink must be created on the main thread for
  // onOtherThread to mean anything.
  Qt::HANDLE mainThread = QThread::currentThreadId();

  void OnSend(LPCWSTR error) override {
    if (error) errors << text(error);
    ++sends;
  }
  void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL*) override {
    std::lock_guard l(lock);
    // Set before the error check, so a failed read counts as well. It never goes back to false.
    if (QThread::currentThreadId() != mainThread) onOtherThread = true;
    if (error) {
      errors << text(error);
      return;
    }
    received.append(reinterpret_cast<const char*>(data), length);
    packets.push_back(length);
  }
  void OnClose(LPCWSTR error) override {
    std::lock_guard l(lock);
    // Written before closes is raised: a test that sees the new count also finds the text in
    // place.
    closeError = text(error);
    ++closes;
  }
  // Fixed counts: references do not control the lifetime of a sink, which usually sits on the
  // test's stack and must outlive the calls made to it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  QByteArray data() {
    std::lock_guard l(lock);
    return received;
  }
};

struct ConnectSink : VConnectTCPSink {
  int calls = 0;
  QString error;
  VTCPSocket* stream = nullptr;  // held with a reference
  void OnConnect(LPCWSTR e, VTCPSocket* s) override {
    // Counts failures as well as successes, so tests wait on this rather than on stream, which
    // stays null after an error.
    ++calls;
    error = text(e);
    if (s) {
      // The reference keeps the stream usable after the call-back returns. The destructor gives it
      // back.
      s->AddRef();
      stream = s;
    }
  }
  ~ConnectSink() {
    if (stream) stream->Release();
  }
};

struct ListenSink : VListenTCPSink {
  int listens = 0;
  QString listenError;
  QString address;
  UINT port = 0;
  QStringList acceptErrors;
  std::vector<VTCPSocket*> accepted;  // each held with a reference
  StreamSink* attach = nullptr;       // added to every accepted stream

  void OnListen(LPCWSTR e, LPCWSTR a, UINT p) override {
    ++listens;
    listenError = text(e);
    address = text(a);
    port = p;
  }
  void OnAccept(LPCWSTR e, VTCPSocket* s) override {
    if (e) acceptErrors << text(e);
    if (!s) return;
    s->AddRef();
    // Added before the stream joins accepted, so a test that sees the new entry knows its sink is
    // already in place.
    if (attach) s->AddSink(attach);
    accepted.push_back(s);
  }
  ~ListenSink() {
    for (auto* s : accepted) s->Release();
  }
};

struct Datagram {
  QString error;
  QString address;
  UINT port = 0;
  QByteArray data;
};

struct UdpSink : VUDPObjectSink {
  std::mutex lock;
  int opens = 0;
  QString openError;
  QString address;
  UINT port = 0;
  std::vector<Datagram> datagrams;
  int closes = 0;

  void OnOpen(LPCWSTR e, LPCWSTR a, UINT p) override {
    ++opens;
    openError = text(e);
    address = text(a);
    port = p;
  }
  void OnRecv(LPCWSTR e, LPCWSTR a, UINT p, int length, const BYTE* data, BOOL*) override {
    std::lock_guard l(lock);
    // Null data is stored as an empty datagram whatever the length says, while its error, address
    // and port are still kept.
    datagrams.push_back({text(e), text(a), p, QByteArray(reinterpret_cast<const char*>(data), data ? length : 0)});
  }
  void OnClose(LPCWSTR) override { ++closes; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  // Tests wait on this before they index datagrams.
  size_t count() {
    std::lock_guard l(lock);
    return datagrams.size();
  }
};

// Releases a factory's object at the end of a scope.
template <typename T>
struct Held {
  T* p = nullptr;
  // Does nothing if the factory never filled the pointer in.
  ~Held() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  // Hands out the bare pointer without releasing what it holds, so use it once per holder.
  T** out() { return &p; }
};

}  // namespace socktest

// Sinks that record what a channel or a processor tells them.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/channel.h"
#include "interfaces/cs_processor.h"
#include "proto_test_support.h"
#include "testing/net/recording_reply_sink.h"

namespace proto_test {

// Appends what it is told to public vectors that a test reads afterwards. A test sets setHandled
// to claim a call as handled, and onRecv to run code of its own during a delivery.
class RecordingChannelSink final : public ComObject<RecordingChannelSink, SingleThreadCount, IIMChannelSink> {
 public:
  HRESULT OnRecv(LPCWSTR error, LPCWSTR address, UINT port, LONG length, const BYTE* data, BOOL* handled) override {
    // QByteArray copies the bytes, so a recorded packet does not depend on the caller's buffer
    // after the call. An error or a null buffer adds no packet, yet address and port below are
    // still updated.
    if (!error && data) packets.push_back(QByteArray(reinterpret_cast<const char*>(data), length));
    lastAddress = address ? QString::fromUtf16(address) : QString();
    lastPort = port;
    if (setHandled && handled) *handled = TRUE;
    // Runs last, so the hook already sees the new packet, address and port.
    if (onRecv) onRecv();
    return S_OK;
  }
  HRESULT OnSendTimeOut(DWORD cookie, BOOL* handled) override {
    timeOuts.push_back(cookie);
    if (setHandled && handled) *handled = TRUE;
    return S_OK;
  }
  HRESULT OnConnect(LONG error) override {
    connects.push_back(error);
    return S_OK;
  }
  HRESULT OnClose(LONG error) override {
    closes.push_back(error);
    // Keeps how many time-outs came before the latest close, which the separate vectors cannot
    // show: two time-outs and then a close give 2.
    closedAfterTimeOuts = timeOuts.size();
    return S_OK;
  }

  std::vector<QByteArray> packets;
  std::vector<DWORD> timeOuts;
  std::vector<LONG> connects;
  std::vector<LONG> closes;
  std::size_t closedAfterTimeOuts = 0;
  QString lastAddress;
  UINT lastPort = 0;
  bool setHandled = false;
  std::function<void()> onRecv;

 private:
  ~RecordingChannelSink() = default;
};

using testing_net::RecordingReplySink;

class RecordingProcessorSink final : public ComObject<RecordingProcessorSink, SingleThreadCount, ICSProcessorSink> {
 public:
  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) override {
    commands.push_back(command);
    pushes.push_back(ComPtr<IBaseData>(push));
    // The processor releases what comes back here.
    if (outData) *outData = MakeData().Detach();
    return S_OK;
  }
  HRESULT OnConnect(LONG error) override {
    connects.push_back(error);
    return S_OK;
  }
  HRESULT OnClose(LONG error) override {
    closes.push_back(error);
    return S_OK;
  }
  std::vector<WORD> commands;
  std::vector<ComPtr<IBaseData>> pushes;
  std::vector<LONG> connects;
  std::vector<LONG> closes;

 private:
  ~RecordingProcessorSink() = default;
};

// Gives 0xDEAD when the word cannot be read, so a failed read shows up as a mismatch in a
// comparison.
inline WORD WordOf(IBaseData* data, LPCWSTR name) {
  WORD value = 0;
  return SUCCEEDED(data->GetWord(name, &value)) ? value : WORD(0xDEAD);
}

// 0xEE for a missing byte.
inline BYTE ByteOf(IBaseData* data, LPCWSTR name) {
  BYTE value = 0;
  return SUCCEEDED(data->GetByte(name, &value)) ? value : BYTE(0xEE);
}

// Like WordOf, with 0xDEADBEEF as the mark of a failed read.
inline DWORD DwordOf(IBaseData* data, LPCWSTR name) {
  DWORD value = 0;
  return SUCCEEDED(data->GetDword(name, &value)) ? value : 0xDEADBEEF;
}

}  // namespace proto_test

// A file sender as tests watch it: its sink, its connection, the file it prepared and the
// files it was asked to send are kept, with its pauses and resumes; the test sets what the
// file looks like (size, identity, a refusal reason), reports progress and pauses, and ends a
// file with a result. GetStartCount answers E_NOTIMPL.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/long_connection.h"
#include "interfaces/peer_file_transfer.h"
#include "shared/buffer.h"

namespace testing_stubs {

class FakeFileSender final : public ComObject<FakeFileSender, SingleThreadCount, IFileSender> {
 public:
  ComPtr<IFileSenderSink> sink;
  ComPtr<ILongConnection> connection;
  std::vector<QString> sentPaths;
  std::vector<QString> preparedPaths;
  DWORD prepareReason = FileSendReason::kSuccess;  // non-zero: PrepareFile fails with it
  DWORD sendReason = FileSendReason::kSuccess;     // non-zero: SendFile fails with it
  DWORD fileSize = 0;
  DWORD transferred = 0;
  QByteArray hash = QByteArray(32, '\x5A');
  int pauses = 0;
  int resumes = 0;

  HRESULT Advise(IFileSenderSink* value) override {
    if (!value) return E_INVALIDARG;
    sink = value;
    return S_OK;
  }
  HRESULT Unadvise(IFileSenderSink* value) override {
    if (!value) return E_INVALIDARG;
    if (sink.get() == value) sink.reset();
    return S_OK;
  }
  HRESULT PrepareFile(BSTR path, DWORD* reason) override {
    if (!path || !reason) return E_INVALIDARG;
    preparedPaths.push_back(ToQString(path));
    *reason = prepareReason;
    return prepareReason == FileSendReason::kSuccess ? S_OK : E_FAIL;
  }
  HRESULT GetFileHash(IBuffer* value) override {
    if (!value) return E_INVALIDARG;
    return value->SetData(reinterpret_cast<const BYTE*>(hash.constData()), DWORD(hash.size()));
  }
  HRESULT GetFileSize(DWORD* value) override {
    if (!value) return E_INVALIDARG;
    *value = fileSize;
    return S_OK;
  }
  HRESULT SetLongConnection(ILongConnection* value) override {
    if (!value) return E_INVALIDARG;
    connection = value;
    return S_OK;
  }
  HRESULT SendFile(BSTR path, DWORD* reason) override {
    if (!path || !reason) return E_INVALIDARG;
    *reason = sendReason;
    if (sendReason != FileSendReason::kSuccess) return E_FAIL;
    sentPaths.push_back(ToQString(path));
    return S_OK;
  }
  HRESULT GetTransferredSize(DWORD* value) override {
    if (!value) return E_INVALIDARG;
    *value = transferred;
    return S_OK;
  }
  HRESULT GetStartCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT Pause() override {
    ++pauses;
    return S_OK;
  }
  HRESULT Resume() override {
    ++resumes;
    return S_OK;
  }

  // Progress of the current file.
  void Progress(DWORD done, DWORD startBase = 0, DWORD speed = 0) {
    transferred = done;
    if (const ComPtr<IFileSenderSink> listener = sink)
      (void)listener->OnProgress(this, fileSize, done, startBase, speed);
  }
  // The peer paused (false) or resumed (true).
  void PeerPause(bool resumed) {
    if (const ComPtr<IFileSenderSink> listener = sink)
      (void)(resumed ? listener->OnResumed(this) : listener->OnPaused(this));
  }

  // The current file ends with this result.
  void Complete(DWORD result) {
    if (const ComPtr<IFileSenderSink> listener = sink) (void)listener->OnComplete(this, result, nullptr);
  }

 private:
  ~FakeFileSender() = default;
};

}  // namespace testing_stubs

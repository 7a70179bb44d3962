// A file sender as tests watch it: its sink, its connection and the files it was asked to
// send are kept; the test ends a file with a result. Other operations answer E_NOTIMPL.
#pragma once

#include <vector>

#include <QString>

#include "interfaces/peer_file_transfer.h"

namespace testing_stubs {

class FakeFileSender final : public ComObject<FakeFileSender, SingleThreadCount, IFileSender> {
 public:
  ComPtr<IFileSenderSink> sink;
  ComPtr<ILongConnection> connection;
  std::vector<QString> sentPaths;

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
  HRESULT PrepareFile(BSTR, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetFileHash(IBuffer*) override { return E_NOTIMPL; }
  HRESULT GetFileSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetLongConnection(ILongConnection* value) override {
    if (!value) return E_INVALIDARG;
    connection = value;
    return S_OK;
  }
  HRESULT SendFile(BSTR path, DWORD* reason) override {
    if (!path || !reason) return E_INVALIDARG;
    sentPaths.push_back(toQString(path));
    *reason = FileSendReason::kSuccess;
    return S_OK;
  }
  HRESULT GetTransferredSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetStartCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT Pause() override { return E_NOTIMPL; }
  HRESULT Resume() override { return E_NOTIMPL; }

  // The current file ends with this result.
  void Complete(DWORD result) {
    if (const ComPtr<IFileSenderSink> listener = sink) (void)listener->OnComplete(this, result, nullptr);
  }

 private:
  ~FakeFileSender() = default;
};

}  // namespace testing_stubs

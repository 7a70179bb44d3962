// A file receiver as tests watch it: its sink, its connection and the accepted paths are
// kept; the test offers a file and ends it with a result. Other operations answer E_NOTIMPL.
#pragma once

#include <vector>

#include <QString>

#include "interfaces/peer_file_transfer.h"
#include "shared/base_data.h"

namespace testing_stubs {

class FakeFileReceiver final : public ComObject<FakeFileReceiver, SingleThreadCount, IFileReceiver> {
 public:
  ComPtr<IFileReceiverSink> sink;
  ComPtr<ILongConnection> connection;
  std::vector<QString> acceptedPaths;

  HRESULT QueryResume(BSTR, DWORD, IBuffer*, BOOL*, DWORD*) override { return E_NOTIMPL; }
  HRESULT Accept(BSTR, BSTR path, DWORD* reason, BSTR* target) override {
    if (!reason) return E_INVALIDARG;
    acceptedPaths.push_back(toQString(path));
    *reason = FileAcceptReason::kSuccess;
    if (target) *target = SysAllocString(path);
    return S_OK;
  }
  HRESULT Advise(IFileReceiverSink* value) override {
    if (!value) return E_INVALIDARG;
    sink = value;
    return S_OK;
  }
  HRESULT Unadvise(IFileReceiverSink* value) override {
    if (!value) return E_INVALIDARG;
    if (sink.get() == value) sink.reset();
    return S_OK;
  }
  HRESULT SetLongConnection(ILongConnection* value) override {
    if (!value) return E_INVALIDARG;
    connection = value;
    return S_OK;
  }
  HRESULT GetFileSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetReceivedSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT Pause() override { return E_NOTIMPL; }
  HRESULT Resume() override { return E_NOTIMPL; }

  // The sender offers a file of this name; the sink's answer.
  HRESULT Offer(const QString& name, DWORD size = 0) {
    const ComPtr<IFileReceiverSink> listener = sink;
    if (!listener) return E_FAIL;
    BStr text(name);
    return listener->OnFileRequest(this, text.get(), size, FALSE, 0);
  }
  // The file ends with this result; a completed one names the last accepted path.
  void Complete(DWORD result) {
    const ComPtr<IFileReceiverSink> listener = sink;
    if (!listener) return;
    ComPtr<IBaseData> data;
    if (result == FileTransferResult::kSuccess && !acceptedPaths.empty() && BaseData::CreateData(data.put()))
      (void)data->SetStr(kSaveFileNameKey, BaseData::Wide(acceptedPaths.back()));
    (void)listener->OnComplete(this, result, data.get());
  }

 private:
  ~FakeFileReceiver() = default;
};

}  // namespace testing_stubs

// A file receiver as tests watch it: its sink, its connection, the offer it was told of and the
// accepted paths are kept, with its pauses and resumes; the test sets what it answers (a
// resumable part, a refusal reason), offers a file, reports progress and ends it with a result.
#pragma once

#include <vector>

#include <QString>

#include "interfaces/long_connection.h"
#include "interfaces/peer_file_transfer.h"
#include "shared/base_data.h"

namespace testing_stubs {

class FakeFileReceiver final : public ComObject<FakeFileReceiver, SingleThreadCount, IFileReceiver> {
 public:
  ComPtr<IFileReceiverSink> sink;
  ComPtr<ILongConnection> connection;
  std::vector<QString> acceptedPaths;
  std::vector<QString> acceptedFolders;
  QString offeredName;  // as QueryResume was told
  DWORD offeredSize = 0;
  DWORD resumableLength = 0;                        // non-zero: a part of that length can be resumed
  DWORD acceptReason = FileAcceptReason::kSuccess;  // non-zero: Accept fails with it
  DWORD received = 0;
  int pauses = 0;
  int resumes = 0;

  HRESULT QueryResume(BSTR name, DWORD size, IBuffer*, BOOL* resumable, DWORD* length) override {
    if (!resumable || !length) return E_INVALIDARG;
    offeredName = ToQString(name);
    offeredSize = size;
    *resumable = resumableLength != 0;
    *length = resumableLength;
    return S_OK;
  }
  HRESULT Accept(BSTR folder, BSTR path, DWORD* reason, BSTR* target) override {
    if (!reason) return E_INVALIDARG;
    *reason = acceptReason;
    if (acceptReason != FileAcceptReason::kSuccess) return E_FAIL;
    acceptedFolders.push_back(ToQString(folder));
    acceptedPaths.push_back(ToQString(path));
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
  HRESULT GetReceivedSize(DWORD* value) override {
    if (!value) return E_INVALIDARG;
    *value = received;
    return S_OK;
  }
  HRESULT Pause() override {
    ++pauses;
    return S_OK;
  }
  HRESULT Resume() override {
    ++resumes;
    return S_OK;
  }

  // The sender offers a file of this name; the sink's answer.
  HRESULT Offer(const QString& name, DWORD size = 0) {
    const ComPtr<IFileReceiverSink> listener = sink;
    if (!listener) return E_FAIL;
    BStr text(name);
    return listener->OnFileRequest(this, text.get(), size, FALSE, 0);
  }
  // The file ends with this result; a completed one names `savedAs`, else the last accepted
  // path.
  void Complete(DWORD result, const QString& savedAs = {}) {
    const ComPtr<IFileReceiverSink> listener = sink;
    if (!listener) return;
    const QString saved = savedAs.isEmpty() && !acceptedPaths.empty() ? acceptedPaths.back() : savedAs;
    ComPtr<IBaseData> data;
    if (result == FileTransferResult::kSuccess && !saved.isEmpty() && BaseData::CreateData(data.Put()))
      (void)data->SetStr(kSaveFileNameKey, BaseData::Wide(saved));
    (void)listener->OnComplete(this, result, data.get());
  }

 private:
  ~FakeFileReceiver() = default;
};

}  // namespace testing_stubs

// Server bytes into the own-stock folders: the first byte picks the request answered (0 the
// folder list, 1 an add, 2 a rename, 3 a delete) and the rest is the reply body.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "port/bstr.h"
#include "self_stock_folder.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_sender.h"
#include "testing/stubs/self_stock_stubs.h"

namespace {

// Reports that the lists are never busy, so a folder request is not held back on their account.
// The private destructor leaves deletion to the reference count.
class IdleLists final : public ComObject<IdleLists, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  HRESULT IsBusy(BOOL* busy) override {
    *busy = FALSE;
    return S_OK;
  }

 private:
  ~IdleLists() = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte must exist before it is read as the pick. An input of one byte is allowed and
  // gives an empty body.
  if (size < 1) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const auto sender = testing_stock::RecordingSender::Make();
  const auto storage = testing_stock::MemoryStorage::Make();
  const auto lists = IdleLists::Make();
  const auto folder = stock::CSelfStockFolder::Make();
  // Captured by reference because folder is given this source itself: a counted copy of folder
  // inside it would keep the object alive.
  folder->SetServiceSource([&](REFIID riid, void** out) -> HRESULT {
    if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
    if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
    if (riid == uuidof<ISelfStockMgr>()) return lists->QueryInterface(riid, out);
    if (riid == uuidof<ISelfStockFolder>()) return folder->QueryInterface(riid, out);
    return E_NOINTERFACE;
  });
  if (FAILED(folder->OnStart())) return 0;
  const int pick = data[0] % 4;
  if (pick != 0) {
    // The other requests need an up-to-date list holding folder 5.
    QByteArray list(
        "\0\0\0\0\0\0\0\0\0\x01\0\x01\0\0\0\x05"
        "A\0",
        18);
    // The length is passed because the bytes contain zeros. The literal is split before "A", since
    // A is a hex digit and would otherwise be read as part of the \x05 escape.
    if (FAILED(folder->UpdateFolderList(nullptr)) || FAILED(sender->answer(0, list))) return 0;
  }
  const BStr name(u"B");
  HRESULT sent = E_FAIL;
  switch (pick) {
    case 0:
      sent = folder->UpdateFolderList(nullptr);
      break;
    case 1:
      sent = folder->AddFolder(name.get(), nullptr);
      break;
    case 2:
      // Folder 5 is the one loaded above, so the rename concerns a folder that is known.
      sent = folder->RenameFolder(5, name.get(), nullptr);
      break;
    default:
      sent = folder->DeleteFolder(5, nullptr);
      break;
  }
  // The request under test is the latest one, since the list request of the set-up may come before
  // it. The check also keeps size() - 1 from wrapping when nothing was sent.
  if (SUCCEEDED(sent)) (void)sender->answer(sender->sent.size() - 1, body);
  (void)folder->OnStop();
  return 0;
}

// What a file-transfer item tells the panel that holds it, and what a panel tells its owner:
// a call-back object whose owner empties it before letting it go, so late calls do nothing.
#pragma once

#include <functional>

#include "items/call_handler.h"
#include "port/com.h"

namespace talkpane {

struct IFileItemOwner : IUnknown {
  static constexpr IID iid = "{A71A36DB-2579-48AD-B70F-BD811C2BCCE5}"_guid;
  // The item has ended: take it out of the list and destroy it.
  virtual HRESULT RemoveItem(DWORD cookie) = 0;  // 3
  // The same without destroying its window.
  virtual HRESULT DetachItem(DWORD cookie) = 0;  // 4
  // The panel of the contact has no item left.
  virtual HRESULT OnFileListEmpty(DWORD uin) = 0;  // 5

 protected:
  ~IFileItemOwner() = default;
};

class FileItemOwnerSink final : public ComObject<FileItemOwnerSink, SingleThreadCount, IFileItemOwner> {
 public:
  std::function<void(DWORD cookie)> onRemove;
  std::function<void(DWORD cookie)> onDetach;
  std::function<void(DWORD uin)> onEmpty;

  void Clear() {
    onRemove = nullptr;
    onDetach = nullptr;
    onEmpty = nullptr;
  }
  HRESULT RemoveItem(DWORD cookie) override { return CallHandler(onRemove, cookie); }
  HRESULT DetachItem(DWORD cookie) override { return CallHandler(onDetach, cookie); }
  HRESULT OnFileListEmpty(DWORD uin) override { return CallHandler(onEmpty, uin); }

 private:
  ~FileItemOwnerSink() = default;
};

}  // namespace talkpane

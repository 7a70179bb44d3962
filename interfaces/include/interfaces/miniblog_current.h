// Each contact's current miniblog item: fetched for new Uins, marked read, announced to the
// windows whose contact lists show the unread marks.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;

inline constexpr CLSID CLSID_CMiniBlog2Mgr = "{295928A0-1BF2-4840-8C01-9F3D5B35734F}"_guid;

struct ZV_INTERFACE IMiniBlog2Mgr : IDispatch {
  static constexpr IID iid = "{B77208A6-93F4-49DC-A25D-08F650422C8C}"_guid;
  // Fetches the current items of the Uins not asked for before, in batches of 50. `callback`
  // must be null. 1 when no Uin is new, 0 when fetches were started.
  virtual HRESULT FetchCurrentMB(IBaseArray* uins, IUnknown* callback) = 0;
  // S_OK and the id of the contact's current item when it is at most 48 hours old and unread;
  // 0x80070490 otherwise.
  virtual HRESULT GetUnreadMB(DWORD uin, INT64* itemId) = 0;
  // The stored item itself, with a reference; 0x80070490 when unknown.
  virtual HRESULT GetMBItem(INT64 itemId, IBaseData** item) = 0;
  // Marks the item read and tells the windows soon after; 0x80070490 when unknown.
  virtual HRESULT SetMBRead(INT64 itemId, DWORD reserved) = 0;

 protected:
  ~IMiniBlog2Mgr() = default;
};

// Registered with the core object by the windows that show the marks.
struct ZV_INTERFACE IMiniBlog2Evt : IUnknown {
  static constexpr IID iid = "{E15F7662-349C-4F19-BF9D-F6B58371E2B2}"_guid;
  // The current items of these Uins changed or were marked read.
  virtual HRESULT OnCurrentMBEvt(IBaseArray* uins) = 0;

 protected:
  ~IMiniBlog2Evt() = default;
};

// The recent contacts, groups and discussions, per kind, capped at 200 entries in all.
#pragma once

#include "port/com.h"

// Declares a store of timestamped entries, each addressed by key and kind together, and the event
// interface that carries changes to listeners.
struct IBaseArray;

inline constexpr CLSID CLSID_CRecentCommMgr = "{FB18AA0B-05D5-4C1D-ADCB-EBC57334E67A}"_guid;

namespace RecentKind {
inline constexpr BYTE kContact = 1;
inline constexpr BYTE kGroup = 2;
inline constexpr BYTE kDiscussion = 3;
}  // namespace RecentKind

struct ZV_INTERFACE IRecentCommMgr : IUnknown {
  static constexpr IID iid = "{31ED0EC8-857F-4BB3-BD6C-602F075FD35B}"_guid;
  virtual HRESULT AddRecent(DWORD key, BYTE kind, DWORD time) = 0;
  // The kind's keys, oldest first.
  virtual HRESULT GetRecentKeys(BYTE kind, IBaseArray** keys) = 0;
  virtual HRESULT GetRecentTime(DWORD key, BYTE kind, DWORD* time) = 0;
  virtual HRESULT RemoveRecent(DWORD key, BYTE kind) = 0;
  virtual HRESULT ClearRecent() = 0;

 protected:
  // Protected and non-virtual, so deleting through the interface pointer does not compile; holders
  // give up their reference with Release.
  ~IRecentCommMgr() = default;
};

struct ZV_INTERFACE IRecentCommEvent : IUnknown {
  static constexpr IID iid = "{F9A19DFA-CFE6-4938-B894-7A4AA9BD4359}"_guid;
  // Carries neither the time nor whether the entry was added or removed; a sink that needs either
  // has to ask the manager.
  virtual HRESULT OnRecentChanged(DWORD key, BYTE kind) = 0;
  virtual HRESULT OnRecentCleared() = 0;

 protected:
  ~IRecentCommEvent() = default;
};

// The contact relation service: what each user is to the signed-in user (nobody, a buddy, a
// non-buddy met in a chat, the user himself), and the buddy operations against the server.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CIMContactRelationMgr = "{AE17869E-7F08-42AB-80F5-996D8BB4D7FB}"_guid;

namespace RelationType {
inline constexpr DWORD kNone = 0;
inline constexpr DWORD kBuddy = 1;
inline constexpr DWORD kChatted = 2;
inline constexpr DWORD kSelf = 3;
}  // namespace RelationType

struct ZV_INTERFACE IIMContactRelationMgr : IUnknown {
  static constexpr IID iid = "{5B429718-369A-49CC-B6FE-5AA2AFB9D270}"_guid;
  virtual HRESULT GetRelationType(DWORD uin, DWORD* type) = 0;
  virtual HRESULT SetRelationType(DWORD uin, DWORD type) = 0;
  // A new array of the dword Uins whose relation equals `type`.
  virtual HRESULT GetContactsByRelation(DWORD type, IBaseArray** uins) = 0;
  // `request`: "cOperationType" (byte), "cTargetFolderID" (dword), "strIdentity".
  virtual HRESULT AddBuddy(DWORD uin, IBaseData* request, IKeyedSinkBase* sink) = 0;
  virtual HRESULT DeleteBuddy(DWORD uin, IBaseData* reserved, IKeyedSinkBase* sink) = 0;
  // `answer`: "cTargetFolderID" (dword).
  virtual HRESULT AcceptBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase* sink) = 0;
  // `answer`: "strReplyMsg".
  virtual HRESULT RefuseBuddyRequest(DWORD uin, IBaseData* answer, IKeyedSinkBase* sink) = 0;

 protected:
  ~IIMContactRelationMgr() = default;
};

// Internal to the relation manager's own parts.
struct ZV_INTERFACE IIMContactRelationStore : IUnknown {
  static constexpr IID iid = "{3372681E-2A51-4C0B-8E7E-6FA448CAA8ED}"_guid;
  // S_OK when changed, S_FALSE when it already had that value.
  virtual HRESULT SetRelation(DWORD uin, DWORD type, BOOL save) = 0;

 protected:
  ~IIMContactRelationStore() = default;
};

struct ZV_INTERFACE IContactRelationEvt : IUnknown {
  static constexpr IID iid = "{9846622E-EE77-42CA-84B9-9F7F763FE7B0}"_guid;
  virtual HRESULT OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) = 0;

 protected:
  ~IContactRelationEvt() = default;
};

// Buddy notices for the user interface: `uin` is the decimal Uin; `notice` holds "dwUin",
// "cNotifyMsgType" and, by kind, "strBuddyName", "strIdentity", "strIdentity_Other",
// "strReplyMsg", "cTargetFolderID".
struct ZV_INTERFACE IIMBuddyNoticeEvent : IUnknown {
  static constexpr IID iid = "{6509193D-11F0-4300-B9EE-FEC9A0A6FF82}"_guid;
  virtual HRESULT OnBuddyNotice(BSTR uin, IBaseData* notice) = 0;

 protected:
  ~IIMBuddyNoticeEvent() = default;
};

// The call-backs a caller hands to a group request, and the result codes they receive.
// Every request ends with exactly one call of its call-back.
#pragma once

#include "port/com.h"

struct IBaseData;

namespace GroupResult {
inline constexpr LONG Success = -2;           // "dwRetCode" 0
inline constexpr LONG Failed = -3;            // a non-zero "dwRetCode"
inline constexpr LONG FailedWithPrompt = -4;  // as -3, with "@CallbackResult_strFailPrompt" for the user
inline constexpr LONG TimeOut = -5;           // no reply after the sender's retries
inline constexpr LONG Cancelled = -6;         // the group was stopped before the answer came
}  // namespace GroupResult

// Keys the reply routines write into the data handed to a call-back.
inline constexpr const char16_t* kFailPromptKey = u"@CallbackResult_strFailPrompt";
inline constexpr const char16_t* kCallbackRetCodeKey = u"@CallbackResult_dwRetCode";

// The call-back of a group request: (result code, the group's number, result data or null).
struct ZV_INTERFACE IGroupRequestCallback : IUnknown {
  static constexpr IID iid = "{8168FA89-53CC-4CFF-BD7C-3D0528322101}"_guid;
  virtual HRESULT OnResult(LONG code, DWORD group, IBaseData* data) = 0;

 protected:
  ~IGroupRequestCallback() = default;
};

// The call-back of an answer to a join request: also the requester's Uin.
struct ZV_INTERFACE IGroupMemberRequestCallback : IUnknown {
  static constexpr IID iid = "{5733FC77-C7ED-4923-B143-6A101FC9D66B}"_guid;
  virtual HRESULT OnMemberResult(LONG code, DWORD group, DWORD requester, IBaseData* data) = 0;

 protected:
  ~IGroupMemberRequestCallback() = default;
};

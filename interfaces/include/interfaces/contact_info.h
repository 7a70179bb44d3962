// The contact-information manager: one cached record per Uin (name, gender, head index,
// flags, level and the rich fields), filled from the server and announced through
// IContactIMInfoEvt.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

inline constexpr CLSID CLSID_CContactInfoMgr = "{52AC3937-363A-4696-8150-9C3616B6ED56}"_guid;

// Events of IContactIMInfoEvt.
namespace ContactIMInfoEvent {
inline constexpr LONG Info = 1;
inline constexpr LONG CustomHead = 3;
inline constexpr LONG LongNickName = 4;
inline constexpr LONG Remark = 5;
inline constexpr LONG CFACode = 6;
}  // namespace ContactIMInfoEvent

// Told to every sink registered on the extension point of this identifier.
struct ZV_INTERFACE IContactIMInfoEvt : IUnknown {
  static constexpr IID iid = "{FB5E593A-50BD-4716-8742-732C772E9A1C}"_guid;
  virtual HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) = 0;
  // `changes`: data objects with "dwUin", "EvtInfoNew" and "EvtInfoOld".
  virtual HRESULT OnContactIMInfoListEvt(LONG event, IBaseArray* changes) = 0;

 protected:
  ~IContactIMInfoEvt() = default;
};

// Kernel's own access to the cache.
struct ZV_INTERFACE IContactInfoMgr : IUnknown {
  static constexpr IID iid = "{B89C67E3-53E5-4F36-A406-4A2A224528C2}"_guid;
  // Merges "strName", "cGender", "wHeadIndex", "dwFlags" and "dwLevel" and announces a change.
  virtual HRESULT SetBasicInfo(DWORD uin, IBaseData* data) = 0;
  // The cached record itself, created when missing; E_PENDING before the manager started.
  virtual HRESULT GetOrCreateInfo(DWORD uin, IBaseData** record) = 0;
  virtual HRESULT PutInfo(DWORD uin, IBaseData* record) = 0;
  // S_FALSE when the Uin has no cached record.
  virtual HRESULT SetHeadIndex(DWORD uin, WORD index) = 0;

 protected:
  ~IContactInfoMgr() = default;
};

// The service other modules use. Keyed sinks hear (code, key, data), unkeyed ones (code, data).
struct ZV_INTERFACE IContactInfoCore : IUnknown {
  static constexpr IID iid = "{6B541C1D-2AB1-4A40-9E08-4773D9E5A986}"_guid;
  // A copy of the cached record; `kind` is not used.
  virtual HRESULT GetContactInfo(DWORD uin, LONG kind, IBaseData** data) = 0;
  virtual HRESULT IsReady(LONG* ready) = 0;
  // Fetches the basic information of the listed users that are neither buddies nor the user;
  // the sink hears (code, cookie, null).
  virtual HRESULT RequestBasicInfo(IBaseArray* uins, IKeyedSinkBase* sink, DWORD* cookie) = 0;
  // The sink hears nothing more of its requests; other callers' requests go on.
  virtual HRESULT CancelBasicInfoRequests(IKeyedSinkBase* sink) = 0;
  // Starts or joins the download of every buddy's information.
  virtual HRESULT RequestAllBuddyInfo(LONG reserved, ISinkHelper* sink) = 0;
  virtual HRESULT CancelAllBuddyInfoRequest(ISinkHelper* sink) = 0;
  // Fetches every rich field of a user; the sink hears (code, uin, result).
  virtual HRESULT UpdateRichInfo(DWORD uin, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelUpdateRichInfo(IKeyedSinkBase* sink) = 0;
  // Uploads the own fields that differ from the cached own record.
  virtual HRESULT UploadSelfRichInfo(IBaseData* data, ISinkHelper* sink) = 0;
  virtual HRESULT CancelUploadSelfRichInfo(ISinkHelper* sink) = 0;

 protected:
  ~IContactInfoCore() = default;
};

// Long nicknames (the signature a user shows beside the name), fetched for lists of users,
// uploaded for the user himself and updated by the server's notice.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

inline constexpr CLSID CLSID_CLongNickName = "{F8CC5241-468C-46A5-9FDC-DB1F4DE0CDB4}"_guid;

struct ZV_INTERFACE ILongNickName : IUnknown {
  static constexpr IID iid = "{8EF7CAC4-7D5A-486C-8416-1EED7369DD4B}"_guid;
  // The stored record: "dwUin", "strLongNickname", "dwLongNicknameVersion".
  virtual HRESULT GetLongNickInfo(DWORD uin, IBaseData** record) = 0;
  // The sink hears (code, request number, result). 1 when merged with an outstanding fetch
  // of the same array object.
  virtual HRESULT UpdateLongNicks(IBaseArray* uins, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelUpdateLongNicks(IKeyedSinkBase* sink) = 0;
  // `info` holds "strLongNickname"; 1 when an upload is outstanding (the sink joins it).
  virtual HRESULT UploadLongNick(IBaseData* info, ISinkHelper* sink) = 0;
  virtual HRESULT CancelUploadLongNick(ISinkHelper* sink) = 0;

 protected:
  ~ILongNickName() = default;
};

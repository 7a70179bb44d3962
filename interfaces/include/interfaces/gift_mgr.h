// The gift manager: the user's balance of the platform currency, presenting gifts in a
// lecture room, the gift and deposit notices, and the addresses of the gift web pages.
#pragma once

#include <QString>

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct ISinkHelper;
struct IKeyedSinkBase;

// Result codes the call-backs hear: -2 success, -3 failure, -4 the server refused (non-zero
// "dwRetCode"), -5 no answer in time. Failures carry "@CallbackResult_strFailPrompt".
struct ZV_INTERFACE IGiftMgr : IUnknown {
  static constexpr IID iid = "{A78F93AD-1279-44BE-B56A-9277534E79EF}"_guid;
  virtual HRESULT PresentGifts(DWORD dwGroupId, DWORD dwRoomId, DWORD dwToUin, DWORD dwGiftId, WORD wGiftCount,
                               ISinkHelper* sink) = 0;
  virtual HRESULT UpdateZVMoney(ISinkHelper* sink) = 0;
  virtual HRESULT GetZVMoney(DWORD* out) = 0;
  // S_OK sent, S_FALSE joined the refresh under way; a failure (the request could not be
  // sent) keeps no sink.
  virtual HRESULT UpdateGiftsInfo(ISinkHelper* sink, BOOL bForce) = 0;
  virtual HRESULT UpdateGiftConfigFileUrl(DWORD dwConfigFileVer, ISinkHelper* sink) = 0;
  virtual HRESULT GetGiftInfo(DWORD dwGiftId, IBaseData** out) = 0;
  virtual HRESULT GetSpareGiftInfo(DWORD dwGiftId, IBaseData** out) = 0;
  virtual HRESULT GetDownloadUrl(DWORD dwKey, BSTR* out) = 0;
  // The page call-backs hear (code, page type, result).
  virtual HRESULT UpdateGiftBoxUrl(IKeyedSinkBase* sink) = 0;
  virtual HRESULT UpdateGiftDetailUrl(DWORD dwGroupId, IKeyedSinkBase* sink) = 0;
  virtual HRESULT UpdateDepositUrl(IKeyedSinkBase* sink) = 0;
  virtual HRESULT UpdateWithdrawUrl(IKeyedSinkBase* sink) = 0;
  virtual HRESULT GetGiftBoxUrl(QString* out) = 0;
  virtual HRESULT GetGiftDetailUrl(QString* out) = 0;
  virtual HRESULT GetDepositUrl(QString* out) = 0;
  virtual HRESULT GetWithdrawUrl(QString* out) = 0;

 protected:
  ~IGiftMgr() = default;
};

inline constexpr CLSID CLSID_CGiftMgr = "{8D7930F7-BE7B-41DC-A924-289DD47EA5DB}"_guid;

namespace GiftWire {
inline constexpr WORD kCommand = 0x5100;
inline constexpr WORD kPresent = 0x5101;
inline constexpr WORD kConfigUrl = 0x5103;
inline constexpr WORD kBalance = 0x5104;
inline constexpr WORD kPageUrl = 0x5105;
}  // namespace GiftWire

// Page types ("btGiftNetType").
namespace GiftPage {
inline constexpr BYTE kGiftBox = 1;
inline constexpr BYTE kDetails = 2;
inline constexpr BYTE kDeposit = 3;
inline constexpr BYTE kWithdraw = 4;
}  // namespace GiftPage

// Service tickets: blocks of bytes the server issues per ticket type (0 to 128) that prove the
// signed-in user to the platform's other services. The manager fetches them with command 20,
// keeps the latest of each type and refreshes a type on the interval the server names.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IBuffer;
struct IKeyedCallbackSink;

inline constexpr CLSID CLSID_CServiceTicketMgr = "{B983C3D7-13B1-494E-8BB5-54FB9FB4B7A7}"_guid;
inline constexpr BYTE kMaxTicketType = 128;

struct ZV_INTERFACE IServiceTicketMgr : IDispatch {
  static constexpr IID iid = "{439B5383-5582-4C61-9618-F7DD49BB5B5F}"_guid;
  // The held ticket object itself ("cTicketType", "bufTicketData") with one reference;
  // 0x80070490 when none is held.
  virtual HRESULT GetTicket(BYTE type, IBaseData** ticket) = 0;
  // Starts a refresh; S_FALSE when one of that type is pending. Once answered, the type is
  // refreshed on the server's interval (at least every 300 s) until StopUpdate.
  virtual HRESULT UpdateTicket(BYTE type) = 0;
  // S_FALSE when no refresh of that type is pending.
  virtual HRESULT StopUpdate(BYTE type) = 0;
  // Fetches the ticket for a caller, whose sink hears (code, type, result data); S_FALSE
  // (the sink is not kept) when a fetch of that type is pending.
  virtual HRESULT RequestTicket(BYTE type, IKeyedCallbackSink* sink) = 0;
  virtual HRESULT RemoveSink(IKeyedCallbackSink* sink) = 0;
  // Stores the type-0 ticket computed at sign-in.
  virtual HRESULT SetTicketData(IBuffer* ticket) = 0;

 protected:
  ~IServiceTicketMgr() = default;
};

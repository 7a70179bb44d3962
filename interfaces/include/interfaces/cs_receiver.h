// The receiver of server pushes: every command-7 packet that answers no request enters
// Kernel here, is checked for repeats and handed, by sub-command, to the components
// registered on the extension point of ICSReceiverSink.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IBuffer;

inline constexpr CLSID CLSID_CCSReceiver = "{26AE7906-04D4-47FD-95EB-785CE14DC27B}"_guid;
inline constexpr CLSID CLSID_CNetReceiverExtensionAgentMatch = "{F7EB3BE9-A068-41E0-B879-246149237B70}"_guid;

struct ZV_INTERFACE ICSReceiver : IUnknown {
  static constexpr IID iid = "{5F0EE0FE-D459-4529-93F8-E2094657D073}"_guid;
  // Holds pushes back from the components that allow it; caching ends after stopTimeMs and
  // the held pushes are released from fireTimeMs on (0: no timer).
  virtual HRESULT StartMsgCache(DWORD stopTimeMs, DWORD fireTimeMs) = 0;
  virtual HRESULT StopMsgCache() = 0;
  // Releases the held pushes, one every 100 ms.
  virtual HRESULT FireMsgCache() = 0;

 protected:
  ~ICSReceiver() = default;
};

// Implemented by the components that take server pushes; handed out through
// IIMComponent::GetExtension for this identifier.
struct ZV_INTERFACE ICSReceiverSink : IUnknown {
  static constexpr IID iid = "{64A4DA25-56D4-4D44-9DB3-4895C36E260D}"_guid;
  // `data` holds the packet header's fields plus "dwMsgFromUin"; `body` the deciphered body.
  virtual HRESULT OnReceive(DWORD subCommand, IBaseData* data, IBuffer* body) = 0;

 protected:
  ~ICSReceiverSink() = default;
};

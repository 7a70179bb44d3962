/*
 * Supplies the default environment: a smart channel made by the class factory from the module's
 * own class table, with *setup null unless that succeeds, and the system clock cut to 32 bits.
 */
#include "connection/connection_environment.h"

#include <ctime>

#include "interfaces/peer_channel.h"
#include "module/peerway_classes.h"
#include "smart/smart_channel.h"

namespace peerway {

HRESULT MakeSmartChannel(ISmartChannelSetup** setup) {
  if (!setup) return E_POINTER;
  *setup = nullptr;
  ComPtr<IClassFactory> factory;
  const HRESULT hr =
      ComModule::GetClassObject(PeerwayClasses(), CLSID_CSmartChannel, uuidof<IClassFactory>(), factory.PutVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, uuidof<ISmartChannelSetup>(), reinterpret_cast<void**>(setup));
}

DWORD SecondsSince1970() { return DWORD(std::time(nullptr)); }

}  // namespace peerway

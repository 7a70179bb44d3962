#include "channel_util.h"

#include "common/platform_core.h"
#include "interfaces/host_resolver.h"
#include "shared/buffer.h"

namespace ChannelUtil {

HRESULT ChannelInfo(LONG kindValue, const QString& address, WORD portValue, LONG* kind, BSTR* addressOut, WORD* port) {
  if (!kind || !addressOut || !port) return E_INVALIDARG;
  *kind = kindValue;
  *addressOut = toBSTR(address);
  *port = portValue;
  return S_OK;
}

bool CachedAddress(const QString& host, QString& address) {
  address.clear();
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.put()) || !core) return false;
  ComPtr<IHostResolver> resolver;
  if (FAILED(core->GetService(resolver.put())) || !resolver) return false;
  CBuffer name;
  name = reinterpret_cast<const char16_t*>(host.utf16());
  ComPtr<IBuffer> cached;
  if (SUCCEEDED(resolver->GetCachedAddress(name.GetBuffer(), cached.put())) && cached) {
    CBuffer text;
    text = cached.get();
    address = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.GetData()), qsizetype(text.GetSize() / 2));
  }
  return true;
}

}  // namespace ChannelUtil

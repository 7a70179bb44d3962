/*
 * Decides whether a socket can start at once or has to wait for a name lookup. StartOnceResolved
 * runs the caller's start function directly for an IPv4 text or a cached name; otherwise it hands
 * the resolver the host as UTF-16 bytes and the port as decimal text. The later result comes back
 * through ResolveSinkAdapter, which turns the address buffer into a QString.
 */
#include "host_lookup.h"

#include "common/platform_core.h"
#include "network/net_helper.h"
#include "port/ipv4_endpoint.h"
#include "shared/buffer.h"

namespace netsock {

namespace {
QString TextOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  // The buffer counts bytes, so 16 bytes give 8 UTF-16 units.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
}

ComPtr<IBuffer> BufferOf(const void* data, DWORD size) {
  ComPtr<IBuffer> buffer;
  if (!BaseData::CreateBuffer(buffer.Put()) || FAILED(buffer->SetData(static_cast<const BYTE*>(data), size)))
    return nullptr;
  return buffer;
}
}  // namespace

HRESULT ResolveSinkAdapter::OnResolveResult(IBuffer*, IBuffer*, LONG result, IBuffer* address, WORD, DWORD) {
  if (!m_handler) return S_OK;
  const Handler handler = m_handler;  // the owner may detach during the call
  handler(result, TextOf(address));
  return S_OK;
}

ComPtr<IHostResolver> GetHostResolver() {
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put()) || !core) return nullptr;
  ComPtr<IHostResolver> resolver;
  if (FAILED(core->GetService(resolver.Put()))) return nullptr;
  return resolver;
}

BOOL StartOnceResolved(QString& host, UINT port, ResolveSinkAdapter* sink, DWORD& cookie, bool emptyIsReady,
                       const std::function<BOOL()>& start) {
  if ((host.isEmpty() && emptyIsReady) || port::ParseIpv4(host)) return start();
  const ComPtr<IHostResolver> resolver = GetHostResolver();
  if (!resolver) return FALSE;
  const ComPtr<IBuffer> hostBuffer = BufferOf(host.utf16(), DWORD(host.size() * 2));
  if (!hostBuffer) return FALSE;
  ComPtr<IBuffer> cached;
  if (SUCCEEDED(resolver->GetCachedAddress(hostBuffer.get(), cached.Put())) && cached) {
    // The caller's own string is overwritten before start runs, so a start function that reads it
    // finds the address instead of the name.
    host = TextOf(cached.get());
    return start();
  }
  // The port travels as text without a terminator: 8080 becomes four bytes.
  const QByteArray service = QByteArray::number(WORD(port));
  const ComPtr<IBuffer> serviceBuffer = BufferOf(service.constData(), DWORD(service.size()));
  if (!serviceBuffer || FAILED(resolver->Resolve(hostBuffer.get(), serviceBuffer.get(), sink, &cookie))) return FALSE;
  return TRUE;
}

}  // namespace netsock

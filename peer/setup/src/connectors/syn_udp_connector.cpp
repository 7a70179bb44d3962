/*
 * Checks what a start would need and then refuses it: Connect returns FALSE on every path, so Stop
 * has nothing to undo.
 */
#include "connectors/syn_udp_connector.h"

#include "port/com.h"
#include "shared/buffer.h"

namespace {

constexpr DWORD kServerInfoSize = 6;

// The sync server's address in a listen info: 6 bytes, a non-zero port.
bool HoldsServerAddress(IBuffer** ppListenInfo) {
  BYTE* bytes = nullptr;
  DWORD size = 0;
  // The size test comes first so that bytes 4 and 5 exist. Port bytes 00 00 are refused, 00 50
  // (port 80) pass.
  return ppListenInfo && *ppListenInfo && SUCCEEDED((*ppListenInfo)->GetSize(&size)) && size >= kServerInfoSize &&
         SUCCEEDED((*ppListenInfo)->GetData(&bytes)) && bytes && (bytes[4] != 0 || bytes[5] != 0);
}

}  // namespace

CConDSynUdp::CConDSynUdp(ServiceSource services)
    : CConDCommon(ConnectorKind::kSynUdp, u"CConDSynUdp", std::move(services)) {}

BOOL CConDSynUdp::Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData*) {
  DWORD size = 0;
  if (ppListenInfo && *ppListenInfo) (void)(*ppListenInfo)->GetSize(&size);
  Log(u"Connect In,bufSize=[%u]", size);
  // These checks decide only whether the line below is logged.
  if (!params.sink || !HoldsServerAddress(ppListenInfo) || OwnUin() == 0) return FALSE;
  Log(u"GetUdpRelay Signature failed");
  return FALSE;
}

BOOL CConDSynUdp::Stop() { return TRUE; }

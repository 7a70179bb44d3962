/*
 * Gathers the own Uin and client version for peer packets, and folds a sender's version bytes into
 * one comparable number. Services come through a ServiceSource, by default the platform core's.
 */
#include "helpers/peer_identity.h"

#include "interfaces/im_center.h"
#include "kernel/version.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace peerway {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

DWORD OwnUin(const ServiceSource& services) {
  const auto center = FindService<IIMCenter>(services);
  DWORD uin = 0;
  if (!center || FAILED(center->GetUin(&uin))) return 0;
  return uin;
}

bool MakeOwnIdentityOptions(IBaseData** options, const ServiceSource& services) {
  if (!options || !BaseData::CreateData(options)) return false;
  (*options)->SetDword(u"dwUin", OwnUin(services));
  (*options)->SetByte(u"cMainVer", Version::GetMainVersion());
  (*options)->SetByte(u"cSubVer", Version::GetSubVersion());
  return true;
}

WORD VersionWord(IBaseData* data, BYTE* mainVer, BYTE* subVer) {
  if (!data) return 0;
  BYTE main = 0;
  BYTE sub = 0;
  (void)data->GetByte(u"cMainVer", &main);
  (void)data->GetByte(u"cSubVer", &sub);
  if (mainVer) *mainVer = main;
  if (subVer) *subVer = sub;
  // Version bytes 5 and 3 give 503; the largest result, 25755, fits a WORD.
  return WORD(main * 100 + sub);
}

}  // namespace peerway

// Message packs for fuzz targets, made by the Common module beside the program (no platform
// core runs there).
#pragma once

#include <memory>

#include <QString>

#include "interfaces/msg_pack.h"
#include "port/com.h"
#include "port/module.h"

namespace fuzz_support {

inline ComPtr<IIMMsgPack> NewMsgPack() {
  static const std::unique_ptr<port::Module> common =
      port::Module::Load(port::ProgramFolder() + QStringLiteral("/libCommon.so"));
  IIMMsgPack* pack = nullptr;
  if (!common || FAILED(common->CreateInstance(CLSID_MsgPack, uuidof<IIMMsgPack>(), reinterpret_cast<void**>(&pack))))
    return {};
  return ComPtr<IIMMsgPack>::Adopt(pack);
}

}  // namespace fuzz_support

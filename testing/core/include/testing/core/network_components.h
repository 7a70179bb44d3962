// NetWork's connection manager and client-server sender as test cores configure them, and
// starting that sender towards a fake server on 127.0.0.1.
#pragma once

#include <vector>

#include <QByteArray>

#include "interfaces/cs_processor.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/core/test_core.h"

namespace testing_core {

inline std::vector<CoreComponent> NetworkComponents() {
  return {{QStringLiteral("ConnectionMgr"),
           CLSID_CIMConnectionMgr,
           QStringLiteral("libNetWork.so"),
           {uuidof<IIMConnectionMgr>()}},
          {QStringLiteral("CsSender"),
           CLSID_CIMCSProcessorForLogin,
           QStringLiteral("libNetWork.so"),
           {uuidof<ICSSender>()}}};
}

// Gives the core's sender the session key and Uin, points it at 127.0.0.1:`port` over TCP and
// starts it. `processor` (optional) receives the sender's processor interface.
[[nodiscard]] inline bool StartSender(const TestCore& core, const QByteArray& sessionKey, DWORD uin, WORD port,
                                      ComPtr<IIMCSProcessorForLogin>* processor = nullptr) {
  ComPtr<IIMCSProcessorForLogin> started;
  ComPtr<IBaseData> options;
  const auto sender = core.service<ICSSender>();
  if (!sender || FAILED(sender.As(started)) || !BaseData::CreateData(options.Put())) return false;
  CBuffer key(sessionKey.constData(), DWORD(sessionKey.size()));
  options->SetMem(u"buf16SessionKey", key.GetBuffer());
  options->SetDword(u"dwUin", uin);
  if (FAILED(started->SetOption(options.get())) ||
      FAILED(started->SetServer(BStr(QStringLiteral("127.0.0.1")).get(), port, kConnectTcp)) ||
      FAILED(started->Start()))
    return false;
  if (processor) *processor = started;
  return true;
}

}  // namespace testing_core

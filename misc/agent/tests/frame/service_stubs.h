// What Sundrix's test programs share: a table of services that the classes under test look
// services up through, and stubs of the larger neighbour services that answer every operation
// with E_NOTIMPL (null, 0), so that each fake overrides only what its test watches (the
// main window's manager and settings have theirs in the shared test stubs).
#pragma once

#include <map>

#include <QString>

#include "frame/module_services.h"
#include "interfaces/chat_session.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_chain.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/stubs/homedeck_setting_stubs.h"

namespace sundrix_test {

inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

inline QString Str(IBaseData* data, LPCWSTR key) {
  QString text;
  (void)BaseData::GetStr(data, key, text);
  return text;
}

// Services by interface identifier; anything else is missing (E_FAIL, as the platform answers).
class ServiceTable {
 public:
  void add(REFIID iid, IUnknown* service) { m_services[iid] = ComPtr<IUnknown>(service); }
  template <typename I>
  void add(I* service) {
    add(uuidof<I>(), service);
  }
  void remove(REFIID iid) { m_services.erase(iid); }
  ServiceSource source() const {
    return [this](REFIID riid, void** out) -> HRESULT {
      *out = nullptr;
      const auto it = m_services.find(riid);
      if (it == m_services.end()) return E_FAIL;
      return it->second->QueryInterface(riid, out);
    };
  }

 private:
  std::map<GUID, ComPtr<IUnknown>> m_services;
};

}  // namespace sundrix_test

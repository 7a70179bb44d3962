// The match that selects agents by the "type" of the "info" children of their configuration.
#include "common/extension.h"
#include "config_file.h"
#include "shared/base_data.h"

namespace core {

namespace {

// Matches an agent when at least one "info" child has the wanted type. A null typeId selects
// comparison by name, any other value comparison by identifier.
class CIMTypedExtensionAgentMatch
    : public ComObject<CIMTypedExtensionAgentMatch, SingleThreadCount, DispatchStub<IIMExtensionAgentMatch>> {
 public:
  CIMTypedExtensionAgentMatch(QString typeName, const GUID& typeId)
      : m_typeName(std::move(typeName)), m_typeId(typeId) {}

  HRESULT Match(IIMExtensionAgent* agent) override {
    if (!agent) return E_FAIL;
    ComPtr<IBaseData> config;
    // An agent without readable configuration simply does not match. S_FALSE also passes
    // SUCCEEDED, so callers must compare the result with S_OK.
    if (FAILED(agent->GetConfig(config.Put())) || !config) return S_FALSE;
    ComPtr<IBaseArray> infos;
    UINT count = 0;
    if (FAILED(config->GetArray(u"info", infos.Put())) || !infos || FAILED(infos->GetCount(&count))) return S_FALSE;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> info;
      if (FAILED(infos->GetData(i, info.Put())) || !info) continue;
      const QString type = ReadText(info.get(), u"type").value_or(QString());
      // Text that does not parse as an identifier yields an empty optional, which never equals
      // m_typeId. A missing type is read as empty text and so matches an empty type name.
      const bool matches = m_typeId.IsNull() ? type == m_typeName : ParseIdentifier(type) == m_typeId;
      if (matches) return S_OK;
    }
    return S_FALSE;
  }

 private:
  QString m_typeName;
  GUID m_typeId;

 protected:
  ~CIMTypedExtensionAgentMatch() = default;
};

// Detach gives the new object's reference to the caller.
void Create(QString typeName, const GUID& typeId, IIMExtensionAgentMatch** match) {
  if (!match) return;
  *match = CIMTypedExtensionAgentMatch::Make(std::move(typeName), typeId).Detach();
}

}  // namespace

}  // namespace core

namespace PlatformCore {

// A null pointer or a null GUID falls back to comparison with the empty name.
void CreateTypeMatch(const GUID* type, IIMExtensionAgentMatch** match) {
  core::Create(QString(), type ? *type : GUID_NULL, match);
}

void CreateTypeMatch(const QString& type, IIMExtensionAgentMatch** match) { core::Create(type, GUID_NULL, match); }

// Compared as decimal text: 7 matches "7" but not "07".
void CreateTypeMatch(int type, IIMExtensionAgentMatch** match) {
  core::Create(QString::number(type), GUID_NULL, match);
}

}  // namespace PlatformCore

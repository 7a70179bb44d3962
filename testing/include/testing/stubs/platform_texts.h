// Puts texts into the configuration section "platform", where the modules read texts by key.
#pragma once

#include <initializer_list>
#include <utility>

#include <QString>

#include "shared/base_data.h"
#include "storage/config.h"

namespace testing_stubs {

// Sets texts of the section (other texts stay).
inline void SetPlatformTexts(std::initializer_list<std::pair<QString, QString>> texts) {
  ComPtr<IBaseData> section;
  if (!BaseData::CreateData(section.Put()) || !section) return;
  for (const auto& [key, text] : texts) (void)section->SetStr(BaseData::Wide(key), BaseData::Wide(text));
  (void)BaseConfig::SetConfigData(QStringLiteral("platform"), section.get(), 0);
}

}  // namespace testing_stubs

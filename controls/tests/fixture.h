// Shared set-up of the controls' tests: the fake services' platform core and the prompt
// texts of the "platform" section.
#pragma once

#include <QString>
#include <QWidget>

#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace widgetry_test {

using namespace Qt::StringLiterals;

// Puts all the prompts into one record and stores it under "platform", so a control that reads
// this section in a test finds known texts.
inline void SetPlatformTexts() {
  auto texts = testing_ui::NewData();
  (void)texts->SetStr(u"MainSearchInfo", u"搜索好友");
  (void)texts->SetStr(u"MainSearchRoomInfo", u"搜索群");
  (void)texts->SetStr(u"MainSearchDiscussInfo", u"搜索讨论组");
  (void)texts->SetStr(u"MainSearchStockInfo", u"代码/名称");
  (void)texts->SetStr(u"IDS_STOCK_SEARCH_EDIT_DEFAULT_TEXT", u"输入股票");
  (void)BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0);
}

// Builds a record from name and value pairs, numbers first and then texts. The texts may be left
// out: Entry({{u"dwMarketType", 1}}) gives a record with a single number.
inline ComPtr<IBaseData> Entry(std::initializer_list<std::pair<const char16_t*, DWORD>> dwords,
                               std::initializer_list<std::pair<const char16_t*, const char16_t*>> texts = {}) {
  auto data = testing_ui::NewData();
  for (const auto& [name, value] : dwords) (void)data->SetDword(name, value);
  for (const auto& [name, value] : texts) (void)data->SetStr(name, value);
  return data;
}

// Adds the items in the order given, so a test can rely on their indexes; an empty list gives an
// empty array.
inline ComPtr<IBaseArray> ArrayOf(std::initializer_list<ComPtr<IBaseData>> items) {
  auto array = testing_ui::NewArray();
  for (const auto& item : items) (void)array->AddData(item.get());
  return array;
}

}  // namespace widgetry_test

/*
 * Changes a group's shield list by reading it, editing it in memory and writing it back whole.
 * ToggleShield lets the settings' own answer, not the list, decide between taking the member off
 * and putting it on, and StoreShieldList then builds a new array and hands that over.
 */
#include "tree/shield_list.h"

#include <optional>

#include "interfaces/homedeck_setting.h"
#include "port/com.h"
#include "shared/base_data.h"

namespace lecture {
namespace {

// The group's shield list as Uins, none when it cannot be read.
std::optional<std::vector<DWORD>> ShieldList(IHomedeckSetting* settings, DWORD group) {
  ComPtr<IBaseArray> list;
  if (FAILED(settings->GetShieldList(group, list.Put())) || !list) return std::nullopt;
  return BaseData::DwordsOf(list.get());
}

}  // namespace

void StoreShieldList(IHomedeckSetting* settings, DWORD group, const std::vector<DWORD>& uins) {
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put()) || !list) return;
  for (DWORD uin : uins) (void)list->AddDword(uin);
  (void)settings->SetShieldList(group, list.get());
}

void ToggleShield(IHomedeckSetting* settings, DWORD group, DWORD uin) {
  BOOL shielded = FALSE;
  (void)settings->IsShielded(uin, group, &shielded);
  std::optional<std::vector<DWORD>> list = ShieldList(settings, group);
  if (shielded) {
    // Takes out every copy, should the member be listed more than once.
    if (list) std::erase(*list, uin);
  } else {
    // Storing without the old entries would write a list of this member alone.
    if (!list) return;
    list->push_back(uin);
  }
  StoreShieldList(settings, group, list.value_or(std::vector<DWORD>{}));
}

}  // namespace lecture

// The module's table of field names. Every name a data object holds is interned here, so
// objects share one copy of each name and a field keeps a stable pointer to it.
#pragma once

#include <string>
#include <string_view>

namespace BaseData::detail {

using NameAtom = const std::u16string*;

// Interns a name (thread-safe); the pointer stays valid until the module unloads.
NameAtom InternName(std::u16string_view name);

}  // namespace BaseData::detail

// The type information of the shared module library's interfaces, defined in the platform
// core: every module links the core, so modules loaded with RTLD_LOCAL resolve these types to
// this one definition (as the interfaces library does for the interface tree).
#include <typeinfo>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

ZV_API const std::type_info* const* zv_shared_interface_types() {
  static const std::type_info* const types[] = {&typeid(IBaseDataText),      &typeid(IBaseData),
                                                &typeid(IBaseArray),         &typeid(IBuffer),
                                                &typeid(IProtocolParseBase), nullptr};
  return types;
}

// Stock as a component server: the class objects of its classes, kept once made, the module's
// lock count and the classes' self-registration.
#include "module/stock_classes.h"
#include "shared/cached_component_server.h"

namespace stock {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace stock

namespace {

// The module's identifier names its type library; the classes share one application.
constexpr GUID kModuleId = "{560519EF-743E-415F-8ECF-4997AD3CAFE5}"_guid;
constexpr GUID kAppId = "{060A3E47-B985-4cf1-A1AA-BC7D2ED988C8}"_guid;
constexpr ComModule::ModuleIdentity kIdentity{kModuleId, kAppId};

}  // namespace

ZV_CACHED_COMPONENT_SERVER(stock::StockClasses, stock::g_moduleLock, kIdentity)

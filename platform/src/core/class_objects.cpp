// Common as a component server: the class objects of the classes it serves.
#include "core_center.h"
#include "data_route_center.h"
#include "data_route_filter.h"
#include "interfaces/data_route.h"
#include "interfaces/task_scheduler.h"
#include "msg_pack_object.h"
#include "services/task_scheduler.h"
#include "shared/component_server.h"

namespace core {

namespace {

template <BYTE kType>
HRESULT CreateMsgPartInstance(REFIID riid, void** object) {
  return CreateMsgPart(kType, nullptr)->QueryInterface(riid, object);
}

const ComModule::ServedClass kClasses[] = {
    {&CLSID_CoreCenter, u"CCoreCenter", &ComModule::CreateServed<CCoreCenter>},
    {&CLSID_DataRouteCenter, u"CIMDataRouteCenter", &ComModule::CreateServed<CIMDataRouteCenter>},
    {&CLSID_DataRouteFilterMatch, u"CIMDataRouteFilterMatch", &ComModule::CreateServed<CIMDataRouteFilterMatch>},
    {&CLSID_MsgText, u"CIMMsgText", &CreateMsgPartInstance<MSG_ELEM_TEXT>},
    {&CLSID_MsgSysFace, u"CIMMsgSysFace", &CreateMsgPartInstance<MSG_ELEM_SYSFACE>},
    {&CLSID_MsgImage, u"CIMMsgImage", &CreateMsgPartInstance<MSG_ELEM_IMAGE>},
    {&CLSID_MsgFile, u"CIMMsgFile", &CreateMsgPartInstance<MSG_ELEM_FILE>},
    {&CLSID_MsgPack, u"CIMMsgPack", &ComModule::CreateServed<CIMMsgPack>},
    {&CLSID_TaskScheduler, u"CIMTaskScheduler", &services::CreateTaskScheduler},
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL};  // Common carries no type library

}  // namespace

}  // namespace core

// Components may live on in other modules' objects; Common stays loaded.
ZV_RESIDENT_CLASS_OBJECTS(core::kClasses)
ZV_SELF_REGISTRATION(core::kClasses, core::kIdentity, ComModule::NoModuleEntries)

// The information object "iminfoobject" that other processes reach through the platform
// host, and the URL call class that other programs may create by its ProgID.
#pragma once

#include "interfaces/im_api.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

class ZV_TEST_API CIMInfoAPI final : public ComObject<CIMInfoAPI, SingleThreadCount, DispatchStub<IIMInfoAPI>,
                                                      DispatchStub<IIMComponent>, IIMAPIObjectProvider> {
 public:
  // IIMObject is answered by the IIMComponent table.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT GetObjectName(VARIANT* result) override;
  HRESULT GetInfo(LONG kind, VARIANT argument, VARIANT* result) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT GetApiObject(BSTR name, LONG reserved, IDispatch** object) override;

 private:
  ~CIMInfoAPI() = default;
};

class CUrlCall final : public ComObject<CUrlCall, SingleThreadCount, DispatchStub<IUrlCall>, IdleIMObject> {
 public:
  HRESULT Call(LONG) override { return S_OK; }

 private:
  ~CUrlCall() = default;
};

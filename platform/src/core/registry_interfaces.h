// The interfaces of the core's registries. Only the core centre, the core object and the
// extension agents call them; modules reach the registries through IIMPlatformCore.
#pragma once

#include "port/com.h"

// The interfaces below use these types only through pointers, so declarations are enough here.
struct IBaseData;
struct IIMExtensionPoint;
struct IIMExtensionListener;

// Method order in these interfaces fixes the layout of their virtual tables. Inserting or moving a
// method means rebuilding the implementers and the callers together.
struct IIMComponentMgr : IDispatch {
  static constexpr IID iid = "{6E929924-58AD-4C7A-8077-8F9D3E81FC6E}"_guid;
  // Creates and starts the named component on first use, then asks it for riid.
  virtual HRESULT CreateComponent(LPCWSTR name, REFIID riid, void** object) = 0;

 protected:
  // Protected and not virtual: deleting through an interface pointer does not compile, so an
  // object's life is governed by its reference count.
  ~IIMComponentMgr() = default;
};

struct IIMServiceCenter : IDispatch {
  static constexpr IID iid = "{7A0688C9-2EBE-427C-B908-FE06C542FB2C}"_guid;
  // Needed before the first GetService that has to create a component; without a manager
  // CServiceCenter can only hand out services it already holds.
  virtual HRESULT SetComponentMgr(IIMComponentMgr* manager) = 0;
  virtual HRESULT LoadServices(IBaseData* config) = 0;
  virtual HRESULT ClearServices() = 0;
  virtual HRESULT GetService(REFIID riid, void** service) = 0;
  // Takes the same arguments as GetService but never creates: a service not made yet is reported
  // as not found.
  virtual HRESULT QueryService(REFIID riid, void** service) = 0;

 protected:
  ~IIMServiceCenter() = default;
};

struct IIMObjectFactory : IDispatch {
  static constexpr IID iid = "{60E42535-2F9E-4550-992A-5F651BBCE534}"_guid;
  virtual HRESULT LoadObjects(LPCWSTR baseFolder, IBaseData* config) = 0;
  virtual HRESULT ClearObjects() = 0;
  virtual HRESULT CreateObject(REFIID riid, void** object) = 0;

 protected:
  ~IIMObjectFactory() = default;
};

struct IIMExtensionCenter : IDispatch {
  static constexpr IID iid = "{65679863-15DB-4B30-B553-31C8844446DF}"_guid;
  virtual HRESULT SetComponentMgr(IIMComponentMgr* manager) = 0;
  virtual HRESULT LoadExtensions(IBaseData* config) = 0;
  virtual HRESULT ClearExtensions() = 0;
  virtual HRESULT GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) = 0;
  // The source text has no counterpart in the core object's RegisterExtension, which passes itself
  // to the centre instead.
  virtual HRESULT RegisterExtension(LPCWSTR source, REFGUID pointId, REFGUID agentId, IBaseData* config,
                                    IUnknown* provider) = 0;
  // Point and agent identifiers have the same type, so a swapped pair still compiles; the point
  // always comes first.
  virtual HRESULT UnregisterExtension(REFGUID pointId, REFGUID agentId) = 0;
  virtual HRESULT UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) = 0;
  virtual HRESULT AddListener(REFGUID pointId, IIMExtensionListener* listener) = 0;
  virtual HRESULT RemoveListener(REFGUID pointId, IIMExtensionListener* listener) = 0;
  virtual HRESULT NotifyAgent(REFGUID pointId, REFGUID agentId, DWORD value) = 0;

 protected:
  ~IIMExtensionCenter() = default;
};

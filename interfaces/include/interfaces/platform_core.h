// The platform core: the component base interfaces, the core object through which every
// module reaches services, objects and extension points, and the core centre that owns the
// registries.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IIMExtensionPoint;
struct IIMExtensionListener;

// Implemented by every component class. The component manager asks a new instance for
// IIMObject and starts it; the component answers IIMObject with its IIMComponent interface.
struct ZV_INTERFACE IIMObject : IDispatch {
  static constexpr IID iid = "{5D206F0D-9BFE-4691-B1CE-1C7659BCAC0D}"_guid;
  // A failure code means the component could not start.
  virtual HRESULT OnStart() = 0;
  // Called once at exit, highest "exit-order" first; the result is ignored.
  virtual HRESULT OnStop() = 0;

 protected:
  ~IIMObject() = default;
};

// A component with nothing to do when it starts or stops.
struct IdleIMObject : DispatchStub<IIMObject> {
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }

 protected:
  ~IdleIMObject() = default;
};

struct ZV_INTERFACE IIMComponent : IIMObject {
  static constexpr IID iid = "{C6FD6420-DA20-48FA-9F7C-A5872DE9D055}"_guid;
  // The component's provider object for an agent of an extension point; on success
  // *provider holds it with one reference.
  virtual HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) = 0;

 protected:
  ~IIMComponent() = default;
};

// The core object. Answered under two identifiers (iid and iidAlias) with the same table.
// Strings are NUL-terminated UTF-16; out strings are BSTRs the caller frees.
struct ZV_INTERFACE IIMPlatformCore : IDispatch {
  static constexpr IID iid = "{5E081BAD-F09D-4CBA-B480-841820759B63}"_guid;
  static constexpr IID iidAlias = "{039E2D84-741F-45A6-B650-587B8367E4E6}"_guid;

  // A new, unstarted instance of the class configured under "objects" for riid.
  virtual HRESULT CreateObject(REFIID riid, void** object) = 0;
  // The service configured under "services" for riid, created on the first request and
  // shared afterwards. 0x80070490 (E_NOTFOUND) when no service is configured.
  virtual HRESULT GetService(REFIID riid, void** service) = 0;
  // The service only when it has already been created; never creates anything.
  virtual HRESULT QueryService(REFIID riid, void** service) = 0;
  virtual HRESULT GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) = 0;
  // Adds an agent holding `provider` to the point; an all-zero agent id lets any number
  // of agents share the point.
  virtual HRESULT RegisterExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown* provider) = 0;
  virtual HRESULT UnregisterExtension(REFGUID pointId, REFGUID agentId) = 0;
  virtual HRESULT UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) = 0;
  virtual HRESULT AddExtensionListener(REFGUID pointId, IIMExtensionListener* listener) = 0;
  virtual HRESULT RemoveExtensionListener(REFGUID pointId, IIMExtensionListener* listener) = 0;
  virtual HRESULT NotifyExtension(REFGUID pointId, REFGUID agentId, DWORD value) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetRootPath(BSTR* path) = 0;
  // Loads one core configuration file and applies its sections to the registries.
  virtual HRESULT LoadConfig(LPCWSTR path) = 0;

  // Typed forms: `core->GetService(&manager)`.
  template <typename I>
  HRESULT CreateObject(I** object) {
    return CreateObject(uuidof<I>(), reinterpret_cast<void**>(object));
  }
  template <typename I>
  HRESULT GetService(I** service) {
    return GetService(uuidof<I>(), reinterpret_cast<void**>(service));
  }
  template <typename I>
  HRESULT QueryService(I** service) {
    return QueryService(uuidof<I>(), reinterpret_cast<void**>(service));
  }

 protected:
  ~IIMPlatformCore() = default;
};

// The root of the platform core; one per process, created by the launcher through Common's
// DllGetClassObject with CLSID_CoreCenter.
struct ZV_INTERFACE IIMCoreCenter : IDispatch {
  static constexpr IID iid = "{65A51D9F-1A1F-40D4-932A-43BE5FF86E39}"_guid;
  // Reads the platform configuration file (document element "tpc", or its ".dat" form)
  // and publishes the core object. E_PENDING when already initialised.
  virtual HRESULT Init(LPCWSTR path) = 0;
  virtual HRESULT GetCore(IIMPlatformCore** core) = 0;
  virtual HRESULT GetPlatformConfig(IBaseData** config) = 0;
  // Stops every started component (highest "exit-order" first) and empties the registries.
  virtual HRESULT Exit() = 0;

 protected:
  ~IIMCoreCenter() = default;
};

inline constexpr CLSID CLSID_CoreCenter = "{ECB5D3E4-F8C3-48DF-9D74-CC2C34F84C1C}"_guid;

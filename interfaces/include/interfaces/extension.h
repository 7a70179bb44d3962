// Extension points: agents registered by configuration or at run time, listeners told of
// changes, and match objects that select agents (Common makes type matches:
// common/extension.h). Events between modules are extension points whose id is the event's
// call-back interface.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;

struct ZV_INTERFACE IIMExtensionAgent : IDispatch {
  static constexpr IID iid = "{E8DEA314-FB37-46E6-8DFE-0B24569F4BDB}"_guid;
  virtual HRESULT GetPointId(GUID* pointId) = 0;
  virtual HRESULT GetId(GUID* agentId) = 0;
  // The agent's configuration with one reference; may be null.
  virtual HRESULT GetConfig(IBaseData** config) = 0;
  // The provider object asked for riid. A configured agent makes its provider on first use
  // through its component's IIMComponent::GetExtension and keeps it.
  virtual HRESULT GetProvider(REFIID riid, void** provider) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  // Keeps a copy of `config` (null drops it).
  virtual HRESULT SetConfig(IBaseData* config) = 0;

  template <typename I>
  HRESULT GetProvider(I** provider) {
    return GetProvider(uuidof<I>(), reinterpret_cast<void**>(provider));
  }

 protected:
  ~IIMExtensionAgent() = default;
};

struct ZV_INTERFACE IIMExtensionAgentMatch : IDispatch {
  static constexpr IID iid = "{0548FB16-FF7A-40F2-BDFE-9B7E67149A94}"_guid;
  // 0 when the agent is selected, 1 when not, E_FAIL for a null agent.
  virtual HRESULT Match(IIMExtensionAgent* agent) = 0;

 protected:
  ~IIMExtensionAgentMatch() = default;
};

struct ZV_INTERFACE IIMExtensionPoint : IDispatch {
  static constexpr IID iid = "{5F009940-AC33-4998-8640-C948112D1DFF}"_guid;
  virtual HRESULT GetId(GUID* pointId) = 0;
  // The first agent with that (non-zero) id; 0x80070490 when none.
  virtual HRESULT GetAgent(REFGUID agentId, IIMExtensionAgent** agent) = 0;
  // A new array of the agents that `match` selects (all when null), in registration order,
  // each an object element answering IIMExtensionAgent.
  virtual HRESULT GetAgents(IIMExtensionAgentMatch* match, IBaseArray** agents) = 0;

 protected:
  ~IIMExtensionPoint() = default;
};

// Implemented by modules that listen to a point. It has no identifier of its own: the point
// calls it through the pointer it was given (iid is null so that ComObject can list it).
struct ZV_INTERFACE IIMExtensionListener : IDispatch {
  static constexpr IID iid = GUID_NULL;
  virtual HRESULT OnAgentAdded(IIMExtensionAgent* agent) = 0;
  virtual HRESULT OnAgentRemoved(IIMExtensionAgent* agent) = 0;
  virtual HRESULT OnAgentNotify(IIMExtensionAgent* agent, DWORD value) = 0;

 protected:
  ~IIMExtensionListener() = default;
};

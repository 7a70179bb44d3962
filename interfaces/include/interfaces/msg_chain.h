// Message chains: queues of incoming messages waiting to be read, each named by a main type,
// a sub type and a key ("group", "groupmsg", "12345"). The chain manager makes and finds
// chains; every change is announced to the extensions registered under IIMMsgChainSink and
// IIMMsgChainReader whose "info" entries fit the chain. Main thread only.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;

inline constexpr CLSID CLSID_CMsgChain = "{5C0B8E13-7A2D-4F36-9E41-2B7D90C4A815}"_guid;
inline constexpr CLSID CLSID_CIMMsgChainMgr = "{A41F2C77-0D58-4B9E-8C3A-6E15F07B2D94}"_guid;
inline constexpr CLSID CLSID_CIMMsgChainMatch = "{89023E86-2A83-4BAE-99C4-FBC230D7A56A}"_guid;

struct ZV_INTERFACE IMsgChain : IUnknown {
  static constexpr IID iid = "{83A6352D-B04F-4FDC-8D07-0830AB02C811}"_guid;
  virtual HRESULT GetMainType(BSTR* text) = 0;
  virtual HRESULT GetSubType(BSTR* text) = 0;
  virtual HRESULT GetKey(BSTR* text) = 0;
  // S_OK and the message's number when stored; S_FALSE when not stored (a teaching message
  // that withdraws a queued one). A second teaching message of a group already queued is
  // not stored either, and answers S_OK.
  virtual HRESULT AddMsg(IBaseData* message, DWORD* number) = 0;
  virtual HRESULT AddMsgs(IBaseArray* messages, DWORD* firstNumber, DWORD* lastNumber) = 0;
  // Removing the last message takes the chain out of its manager.
  virtual HRESULT RemoveMsg(DWORD number) = 0;
  // Drops every message and takes the chain out of its manager.
  virtual HRESULT Close() = 0;
  virtual HRESULT GetCount(DWORD* count) = 0;
  // Appends the numbers, increasing, to *ids (made when null).
  virtual HRESULT GetMsgIds(IBaseArray** ids) = 0;
  virtual HRESULT GetMsg(DWORD number, IBaseData** message) = 0;
  // Case-sensitive; a null text equals an empty one.
  virtual HRESULT Match(BSTR mainType, BSTR subType, BSTR key, BOOL* matches) = 0;
  // The take operations remove messages and hand them to the readers.
  virtual HRESULT TakeMsg(DWORD number) = 0;
  virtual HRESULT TakeFirst() = 0;
  virtual HRESULT TakeLast() = 0;
  virtual HRESULT TakeAll() = 0;

 protected:
  ~IMsgChain() = default;
};

struct ZV_INTERFACE IIMMsgChainMgr : IUnknown {
  static constexpr IID iid = "{06850689-EB19-4B6A-A177-58C93B7CC66E}"_guid;
  // Appends every chain, in increasing chain number, to *chains (made when null).
  virtual HRESULT GetChains(IBaseArray** chains) = 0;
  // E_FAIL when no chain matches.
  virtual HRESULT FindChain(BSTR mainType, BSTR subType, BSTR key, IMsgChain** chain) = 0;
  // FindChain, or a new chain of these texts.
  virtual HRESULT GetChain(BSTR mainType, BSTR subType, BSTR key, IMsgChain** chain) = 0;
  // Hands one message to the readers of these texts without queueing it.
  virtual HRESULT BroadcastMsg(BSTR mainType, BSTR subType, BSTR key, IBaseData* message) = 0;

 protected:
  ~IIMMsgChainMgr() = default;
};

// Told when a chain gains or loses messages.
struct ZV_INTERFACE IIMMsgChainSink : IUnknown {
  static constexpr IID iid = "{AE151656-FC31-43AC-8C72-CD3A5DB690DA}"_guid;
  virtual HRESULT OnMsgAdded(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) = 0;
  // number 0 when the whole chain was closed; count 0 when none is left.
  virtual HRESULT OnMsgRemoved(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) = 0;

 protected:
  ~IIMMsgChainSink() = default;
};

// Told the messages taken out of a chain.
struct ZV_INTERFACE IIMMsgChainReader : IUnknown {
  static constexpr IID iid = "{CD9AA7B6-53F2-42D4-BFC1-B5A9CAA2EB8C}"_guid;
  virtual HRESULT OnMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray* messages) = 0;

 protected:
  ~IIMMsgChainReader() = default;
};

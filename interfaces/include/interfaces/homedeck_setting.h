// The main window's settings and the preferences the modules share, served by Homedeck (its
// class's slot order).
#pragma once

#include "port/bstr.h"
#include "port/com.h"

// Defines the contract by which modules read and change shared settings: getter and setter pairs,
// plus a few queries and a call that plays a sound. Results come back through pointers, while the
// HRESULT carries the outcome. Some values have no key; others are selected by account, Uin or
// group, so reading back a stored value takes the key it was written with.
struct IBaseData;
struct IBaseArray;

// Calls are bound to slot positions, so inserting, removing or reordering a method makes modules
// built against the previous order call the wrong one.
struct ZV_INTERFACE IHomedeckSetting : IDispatch {
  static constexpr IID iid = "{0CF91AA3-E380-44BA-BB62-768DED12929D}"_guid;
  virtual HRESULT GetAutoStart(BOOL* on) = 0;
  virtual HRESULT SetAutoStart(BOOL on) = 0;
  virtual HRESULT GetTopMost(BOOL* on) = 0;
  virtual HRESULT SetTopMost(BOOL on) = 0;
  virtual HRESULT GetAutoHide(BOOL* on) = 0;
  virtual HRESULT SetAutoHide(BOOL on) = 0;
  virtual HRESULT GetNoExit(BOOL* on) = 0;
  virtual HRESULT SetNoExit(BOOL on) = 0;
  virtual HRESULT GetWindowPos(BSTR account, RECT* rect) = 0;
  // Takes edges, not a size: 100, 50, 400, 650 describes a window 300 wide and 600 high.
  virtual HRESULT SetWindowPos(BSTR account, int left, int top, int right, int bottom) = 0;
  virtual HRESULT GetSoundConfig(DWORD uin, IBaseData* config) = 0;
  virtual HRESULT SetSoundConfig(DWORD uin, IBaseData* config) = 0;
  // The three flags share one type, so swapped arguments still compile; check their order at the
  // call.
  virtual HRESULT PlaySoundFile(BSTR file, BOOL loop, BOOL stop, BOOL media) = 0;
  virtual HRESULT GetStatusConfig(DWORD uin, BOOL* on, DWORD* minutes, BYTE* status, BOOL* switchBack) = 0;
  virtual HRESULT SetStatusConfig(DWORD uin, BOOL on, DWORD minutes, BYTE status, BOOL switchBack) = 0;
  virtual HRESULT GetUpdateMode(DWORD uin, BYTE* mode) = 0;
  virtual HRESULT SetUpdateMode(DWORD uin, BYTE mode) = 0;
  // Unlike GetSoundConfig, which is handed the caller's object, this returns an object pointer,
  // whose reference the caller releases under COM rules.
  virtual HRESULT GetAgentConfig(IBaseData** config) = 0;
  virtual HRESULT SetAgentConfig(IBaseData* config) = 0;
  virtual HRESULT GetBuddyConfig(DWORD uin, IBaseData** config) = 0;
  virtual HRESULT SetBuddyConfig(DWORD uin, IBaseData* config) = 0;
  virtual HRESULT GetContactHeadMode(DWORD* mode) = 0;
  virtual HRESULT SetContactHeadMode(DWORD mode) = 0;
  virtual HRESULT IsPutOut(DWORD uin, BOOL* out) = 0;
  virtual HRESULT IsShielded(DWORD uin, DWORD group, BOOL* shielded) = 0;
  virtual HRESULT GetPutOutList(IBaseArray** list) = 0;
  virtual HRESULT SetPutOutList(IBaseArray* list) = 0;
  virtual HRESULT SetShieldList(DWORD group, IBaseArray* list) = 0;
  virtual HRESULT GetShieldList(DWORD group, IBaseArray** list) = 0;
  virtual HRESULT GetShieldCount(DWORD group, int* count) = 0;
  virtual HRESULT GetVideoConfig(IBaseData** config) = 0;
  virtual HRESULT SetVideoConfig(IBaseData* config) = 0;
  virtual HRESULT GetVideoWindowSize(DWORD* size) = 0;
  virtual HRESULT SetVideoWindowSize(DWORD size) = 0;
  virtual HRESULT GetMicrophoneSize(DWORD* size) = 0;
  virtual HRESULT SetMicrophoneSize(DWORD size) = 0;
  virtual HRESULT GetSpeakerSize(DWORD* size) = 0;
  virtual HRESULT SetSpeakerSize(DWORD size) = 0;
  // 1 telecom, 2 netcom, 0 not known.
  virtual HRESULT GetNetOperatorsType(BYTE* type) = 0;
  virtual HRESULT SetNetOperatorsType(BYTE type) = 0;
  virtual HRESULT GetGiftXmlFileVersion(DWORD* version) = 0;
  virtual HRESULT SetGiftXmlFileVersion(DWORD version) = 0;
  // Text getters assign only when a value is stored.
  virtual HRESULT GetPresentGiftUrl(BSTR* url) = 0;
  virtual HRESULT SetPresentGiftUrl(BSTR url) = 0;
  // Start with a null pointer: it stays untouched when nothing is stored, and freeing an
  // uninitialised one would be undefined.
  virtual HRESULT GetGroupBoxUrl(BSTR* url) = 0;
  virtual HRESULT SetGroupBoxUrl(BSTR url) = 0;

 protected:
  // Protected and non-virtual, so holders cannot delete through the interface and must give up
  // their reference with Release.
  ~IHomedeckSetting() = default;
};

// Event sounds: the sound file configured for each named event ("Online", "MsgCome", or any
// other value of the settings key) and the switch that callers read before they play one.
// The settings are the key "Sound" of the all-user registry domain "Homedeck_Setting".
#pragma once

#include "port/bstr.h"
#include "port/com.h"

inline constexpr CLSID CLSID_CSoundMgr = "{0AA05E5D-5513-49D4-93B8-53CF687F487B}"_guid;

// Every operation but Play answers S_OK, also when the settings cannot be had (out-values then
// stay as they were); null out-pointers are refused with E_POINTER.
struct ZV_INTERFACE ISoundMgr : IUnknown {
  static constexpr IID iid = "{5834DE7A-7307-4309-B06D-14DF983D4E42}"_guid;
  virtual HRESULT GetEnableSound(BOOL* enabled) = 0;
  virtual HRESULT SetEnableSound(BOOL enabled) = 0;
  // *file receives a new BSTR when the event has a text value.
  virtual HRESULT GetSoundFile(BSTR event, BSTR* file) = 0;
  virtual HRESULT SetSoundFile(BSTR event, BSTR file) = 0;
  // Stops what plays; with `stop` (and without `useMci`) that is all. Otherwise plays the
  // event's file, through a media device when `useMci` is set (never looping), else through the
  // sound-file player, looping when `loop` is set. E_FAIL when the event has no file.
  virtual HRESULT Play(BSTR event, BOOL loop, BOOL stop, BOOL useMci) = 0;

 protected:
  ~ISoundMgr() = default;
};

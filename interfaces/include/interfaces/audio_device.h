// The audio device manager of a lecture room: sound devices, capture and playback, gain and
// volume, the device test, and the decoding and mixing of the frames the audio client receives.
// Its events go to IAudioCenterEventSink (im_center.h) with the numbers 0 to 7 and 15.
#pragma once

#include "port/com.h"

struct IBaseArray;

inline constexpr CLSID CLSID_CAudioDeviceMgr = "{64234A60-ECDE-49B4-8C76-5E91F93E657D}"_guid;

struct ZV_INTERFACE IAudioDeviceMgr : IDispatch {
  static constexpr IID iid = "{57B457F6-3F53-474D-888D-FD45EB97B6DF}"_guid;
  virtual HRESULT GetAudioStatus(DWORD* playRing, DWORD* playQueue, DWORD* encodeQueue, DWORD* decodeQueue) = 0;  // 7
  virtual HRESULT GetSoundOutPutDevices(IBaseArray* devices) = 0;                                                 // 8
  virtual HRESULT GetSoundInPutDevices(IBaseArray* devices) = 0;                                                  // 9
  virtual HRESULT OpenSoundInPutDevice(DWORD guid1, DWORD guid2, DWORD guid3, DWORD guid4) = 0;                   // 10
  virtual HRESULT CloseSoundInPutDevice() = 0;                                                                    // 11
  virtual HRESULT OpenSoundOutPutDevice(HWND window, DWORD guid1, DWORD guid2, DWORD guid3, DWORD guid4) = 0;     // 12
  virtual HRESULT CloseSoundOutPutDevice() = 0;                                                                   // 13
  virtual HRESULT InitSound(HWND window, DWORD guid1, DWORD guid2, DWORD guid3, DWORD guid4) = 0;                 // 14
  virtual HRESULT ReleaseSound() = 0;                                                                             // 15
  virtual HRESULT GetOutPutVolume(LONG* volume) = 0;                                                              // 16
  virtual HRESULT SetOutPutVolume(LONG volume) = 0;                                                               // 17
  virtual HRESULT GetMicGain(LONG* gain) = 0;                                                                     // 18
  virtual HRESULT SetMicGain(LONG gain) = 0;                                                                      // 19
  virtual HRESULT SetSilenceSuppress(LONG on) = 0;                                                                // 20
  virtual HRESULT GetSilenceSuppress(LONG* on) = 0;                                                               // 21
  virtual HRESULT SetEchoCancel(LONG on) = 0;                                                                     // 22
  virtual HRESULT GetEchoCancel(LONG* on) = 0;                                                                    // 23
  virtual HRESULT StartDeviceTest(HWND window, DWORD in1, DWORD in2, DWORD in3, DWORD in4, DWORD out1, DWORD out2,
                                  DWORD out3, DWORD out4) = 0;  // 24
  virtual HRESULT StopDeviceTest() = 0;                         // 25
  virtual HRESULT ReservedOp1(LONG first, LONG second) = 0;     // 26
  virtual HRESULT ReservedOp2(LONG value) = 0;                  // 27
  virtual HRESULT SetRecordMode(LONG mode) = 0;                 // 28
  // One received encoded frame of `uin`; called on the audio client's reassembly threads.
  virtual HRESULT OnRecvAudioData(const BYTE* data, DWORD length, DWORD uin) = 0;  // 29
  virtual HRESULT GetStateFlag(LONG* state) = 0;                                   // 30
  // Forgets the cached audio client; the next encoded frame looks it up again.
  virtual HRESULT ReleaseAudioCenter() = 0;  // 31
  // Pause and resume without closing: the capture stream alone (32, 33), the playback stream
  // with the acceptance of received frames (34, 35).
  virtual HRESULT StartSoundInPut() = 0;   // 32
  virtual HRESULT StopSoundInPut() = 0;    // 33
  virtual HRESULT StartSoundOutPut() = 0;  // 34
  virtual HRESULT StopSoundOutPut() = 0;   // 35

 protected:
  ~IAudioDeviceMgr() = default;
};

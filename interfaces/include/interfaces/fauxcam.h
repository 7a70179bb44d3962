// The video service of a lecture room: its video window and zoom window, the capture of the
// teacher's picture, the picture size, and the routing of local and received pictures to the
// window showing them and to the lesson recorder. Size modes: 1 394x248, 2 504x376, 3 a picked
// window captured at 504x376. Every operation answers S_OK.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

inline constexpr CLSID CLSID_CFauxcamMgr = "{E04337B5-97C1-4C98-B2E0-1A24DD30A4FA}"_guid;

struct ZV_INTERFACE IFauxcamMgr : IUnknown {
  static constexpr IID iid = "{F413BD05-22E5-4510-B51A-9BF84C8C02A7}"_guid;
  virtual HRESULT CreateVideoWnd(HWND parent, HWND* window, BSTR server, LONG port, DWORD ownUin, LONG teacher,
                                 DWORD room, DWORD subRoom) = 0;  // 3
  virtual HRESULT StartVideo() = 0;                               // 4
  virtual HRESULT CloseVideo() = 0;                               // 5
  // A complete image that the video client received.
  virtual HRESULT OnRecvImage(const BYTE* data, DWORD length) = 0;  // 6
  virtual HRESULT StopVideo() = 0;                                  // 7
  // Sets the virtual camera's catch size, then SetSizeMode; nothing without a camera.
  virtual HRESULT SetCaptureSize(LONG mode, LONG width, LONG height) = 0;  // 8
  // Runs the region dialog.
  virtual HRESULT SelectRegion() = 0;        // 9
  virtual HRESULT ApplyCaptureFormat() = 0;  // 10
  // The window's mode becomes 1 for a width below 395, else 2.
  virtual HRESULT SetSizeMode(LONG mode, LONG width, LONG height) = 0;  // 11
  virtual HRESULT GetSizeMode(LONG* mode) = 0;                          // 12
  virtual HRESULT OpenZoom() = 0;                                       // 13
  // Sends message 2039 with the mode to the video window's parent, then closes the zoom window.
  virtual HRESULT CloseZoom() = 0;                                   // 14
  virtual HRESULT OnLocalImage(const BYTE* data, DWORD length) = 0;  // 15
  // Closes the zoom window without message 2039.
  virtual HRESULT ZoomClosed() = 0;                  // 16
  virtual HRESULT SetTeacher(LONG teacher) = 0;      // 17
  virtual HRESULT StopPreview(LONG unused) = 0;      // 18
  virtual HRESULT IsZoomed(LONG* zoomed) = 0;        // 19
  virtual HRESULT SetRecording(LONG recording) = 0;  // 20
  // Hands a raw picture of `mode`'s size to the recorder while recording.
  virtual HRESULT OnRecordImage(LONG mode, const BYTE* data, LONG unused) = 0;  // 21

 protected:
  ~IFauxcamMgr() = default;
};

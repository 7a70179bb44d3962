// The emoticon store: the user's custom faces, the system faces and the emoticon dialogs. Its
// owner is not built yet: this is the one declaration, up to the operations callers use, in
// the owner's slot order.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

// Face records: "strFaceId", "strShortCut", "nFaceType" (below), "strFaceName", "strExtendName".
inline constexpr int kFaceTypeSystem = 1;
inline constexpr int kFaceTypeCustom = 2;

struct ZV_INTERFACE ICustomFaceMgr : IUnknown {
  static constexpr IID iid = "{49CAA3C7-5D1A-4B1D-B365-A408B86B8FD6}"_guid;
  // Opens the picker beside the screen rectangle; it answers the requester window.
  virtual HRESULT ShowFacePicker(LONG left, LONG top, LONG right, LONG bottom, void* requester) = 0;  // 3
  // The add-face dialog, preset with the picture (may be empty).
  virtual HRESULT ShowAddFaceDialog(BSTR path) = 0;  // 4
  virtual HRESULT CloseFacePicker() = 0;             // 5
  // 0 with the new face's id, or the store's negative code.
  virtual HRESULT AddCustomFace(BSTR* faceId, LONG* reserved, BSTR path, BSTR shortcut, BSTR name,
                                DWORD flags) = 0;          // 6
  virtual HRESULT DeleteCustomFace(BSTR faceId) = 0;       // 7
  virtual HRESULT GetCustomFaceCount(DWORD* count) = 0;    // 8
  virtual HRESULT GetCustomFaces(IBaseArray** faces) = 0;  // 9
  // The custom faces followed by the system faces.
  virtual HRESULT GetAllFaces(IBaseArray** faces) = 0;  // 10
  // The record with that "strFaceId" and its index in its list; E_FAIL when there is none.
  virtual HRESULT FindFaceById(BSTR faceId, LONG* index, IBaseData** face) = 0;  // 11
  // The longest end of the text that is a face shortcut; E_FAIL when there is none.
  virtual HRESULT MatchShortcutSuffix(BSTR text, BSTR* path, LONG* length, LONG* sysIndex) = 0;  // 12

 protected:
  ~ICustomFaceMgr() = default;
};

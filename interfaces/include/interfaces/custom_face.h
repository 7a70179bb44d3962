// The emoticon store (Talkpane's CCustomFaceMgr): the user's custom faces, the system faces and
// the emoticon dialogs, and the event it raises when the custom faces change.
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
  // Opens the picker at the screen rectangle's corner; `requester` is the asking window (a
  // CWnd*), which receives the chosen face as message 1135: wParam the 1-based face number,
  // lParam 0 for system face number - 1, else the custom face's picture path (UTF-16, valid
  // during the call).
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
  // The stored "dwSysFaceCount"; the count stays untouched without a system list.
  virtual HRESULT GetSysFaceCount(DWORD* count) = 0;  // 13
  // The system list itself (not a copy); E_FAIL when there is none.
  virtual HRESULT GetSysFaces(IBaseArray** faces) = 0;  // 14

 protected:
  ~ICustomFaceMgr() = default;
};

// Results of AddCustomFace beyond 0 and E_FAIL.
inline constexpr HRESULT kAddFaceTooLarge = -1;
inline constexpr HRESULT kAddFaceMissing = -3;
inline constexpr HRESULT kAddFaceExists = -4;
inline constexpr HRESULT kAddFaceShortcutOfSystemFace = -6;
inline constexpr HRESULT kAddFaceShortcutOfCustomFace = -7;
inline constexpr HRESULT kAddFaceShortcutTaken = -9;
inline constexpr HRESULT kAddFaceNoPicture = -10;
// DeleteCustomFace of a system face.
inline constexpr HRESULT kDeleteFaceSystem = -8;
// Flags of AddCustomFace: refuse a picture already stored (-4); tell whose shortcut it is (-6, -7).
inline constexpr DWORD kAddFaceRefuseSame = 1;
inline constexpr DWORD kAddFaceTellShortcutOwner = 2;

// Listeners registered under this interface's identifier hear of every add and delete.
struct ZV_INTERFACE ICustomFaceEvent : IUnknown {
  static constexpr IID iid = "{FFBBC833-40EA-448A-8F9C-EC5FF2B86145}"_guid;
  virtual HRESULT OnCustomFaceChanged() = 0;  // 3

 protected:
  ~ICustomFaceEvent() = default;
};

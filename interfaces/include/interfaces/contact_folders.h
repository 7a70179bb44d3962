// Contact folders and the folder each contact is shown in.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct ISinkHelper;

inline constexpr CLSID CLSID_CContactFolderMgr = "{DC2D9299-014E-41DE-94CA-447FA83FDB77}"_guid;
inline constexpr CLSID CLSID_CIMContactPresentationMgr = "{3615BF6E-6748-499A-816B-804B524FF4D6}"_guid;

namespace ContactFolder {
inline constexpr DWORD kDefault = 1;
inline constexpr DWORD kRecent = 0x0FFFFFFF;
inline constexpr DWORD kNone = 0xFFFFFFFF;
}  // namespace ContactFolder

struct ZV_INTERFACE IContactFolderMgr : IDispatch {
  static constexpr IID iid = "{3C1BF4D2-170F-4453-9B86-5B87AA07259D}"_guid;
  // The folder's record ("strFolderName"), with a reference.
  virtual HRESULT GetFolder(DWORD folder, IBaseData** record) = 0;
  virtual HRESULT RefreshFolders(ISinkHelper* sink) = 0;
  virtual HRESULT GetFolderIds(IBaseArray** folders) = 0;
  virtual HRESULT RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) = 0;
  virtual HRESULT CancelRenameFolder(ISinkHelper* sink) = 0;
  virtual HRESULT AddFolder(BSTR name, ISinkHelper* sink) = 0;
  virtual HRESULT CancelAddFolder(ISinkHelper* sink) = 0;
  virtual HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) = 0;
  virtual HRESULT CancelDeleteFolder(ISinkHelper* sink) = 0;
  virtual HRESULT IsFolderListLoaded(BOOL* loaded) = 0;

 protected:
  ~IContactFolderMgr() = default;
};

struct ZV_INTERFACE IIMContactFolderEvent : IUnknown {
  static constexpr IID iid = "{667B61A6-2AF4-489E-B90E-AC3C464E38A8}"_guid;
  virtual HRESULT OnFolderChanged(DWORD folder) = 0;

 protected:
  ~IIMContactFolderEvent() = default;
};

struct ZV_INTERFACE IIMContactPresentationMgr : IDispatch {
  static constexpr IID iid = "{8FE22931-DE22-49A4-B0B4-CA42BB12EA68}"_guid;
  // The contact's record ("dwFolderID"), with a reference.
  virtual HRESULT GetPresentation(DWORD uin, IBaseData** record) = 0;
  virtual HRESULT GetContactsInFolder(DWORD folder, IBaseArray** uins) = 0;
  // E_PENDING while another caller's move is under way.
  virtual HRESULT MoveContact(DWORD uin, DWORD folder, ISinkHelper* sink) = 0;

 protected:
  ~IIMContactPresentationMgr() = default;
};

// Internal: used by the relation and folder managers.
struct ZV_INTERFACE IIMContactPresentationCtrl : IUnknown {
  static constexpr IID iid = "{BA5248B7-4B37-4944-8A5A-599C0596A64F}"_guid;
  // Contacts whose folder is not in `folders` go to folder 1.
  virtual HRESULT FolderListChanged(IBaseArray* folders) = 0;
  virtual HRESULT RemoveContact(DWORD uin) = 0;
  // The folder is the choice's "cTargetFolderID" (dword), else 1.
  virtual HRESULT PlaceContact(DWORD uin, IBaseData* choice) = 0;

 protected:
  ~IIMContactPresentationCtrl() = default;
};

struct ZV_INTERFACE IIMContactPresentationEvent : IUnknown {
  static constexpr IID iid = "{36405A0F-B384-4B78-8639-8137C2365A8A}"_guid;
  virtual HRESULT OnContactFolderChanged(DWORD uin) = 0;

 protected:
  ~IIMContactPresentationEvent() = default;
};

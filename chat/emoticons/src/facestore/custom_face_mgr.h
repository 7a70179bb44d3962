// The emoticon store: the system faces of the shipped list, the user's custom faces with their
// pictures, look-ups by identifier and shortcut, and the emoticon dialogs.
#pragma once

#include <memory>

#include <QString>

#include "interfaces/custom_face.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

// Forward declarations are enough for the unique_ptr members below. The constructor and destructor
// are declared here without bodies, because both dialog types must be complete where those bodies
// stand.
class CAddFaceDlg;
class CCustomFaceDlg;

// The test fixture lists this identifier among its core components and then asks the core for
// ICustomFaceMgr.
inline constexpr CLSID CLSID_CCustomFaceMgr = "{F53852B1-8FD5-41D5-A901-D6FE42DBADBF}"_guid;

class ZV_TEST_API CCustomFaceMgr final
    : public ComObject<CCustomFaceMgr, SingleThreadCount, ICustomFaceMgr, DispatchStub<IIMObject>> {
 public:
  CCustomFaceMgr();

  HRESULT ShowFacePicker(LONG left, LONG top, LONG right, LONG bottom, void* requester) override;
  HRESULT ShowAddFaceDialog(BSTR path) override;
  HRESULT CloseFacePicker() override;
  HRESULT AddCustomFace(BSTR* faceId, LONG* reserved, BSTR path, BSTR shortcut, BSTR name, DWORD flags) override;
  HRESULT DeleteCustomFace(BSTR faceId) override;
  HRESULT GetCustomFaceCount(DWORD* count) override;
  HRESULT GetCustomFaces(IBaseArray** faces) override;
  HRESULT GetAllFaces(IBaseArray** faces) override;
  // The fixture passes a null index when it wants the record alone.
  HRESULT FindFaceById(BSTR faceId, LONG* index, IBaseData** face) override;
  HRESULT MatchShortcutSuffix(BSTR text, BSTR* path, LONG* length, LONG* sysIndex) override;
  HRESULT GetSysFaceCount(DWORD* count) override;
  HRESULT GetSysFaces(IBaseArray** faces) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;

 private:
  // Private, so outside code can neither delete the manager nor put it on the stack; its lifetime
  // follows its references.
  ~CCustomFaceMgr() override;

  void LoadSystemStore();
  void LoadCustomStore();
  // Takes the texts of AddCustomFace as QString, while the two out pointers keep their COM types.
  HRESULT AddPicture(BSTR* faceId, LONG* reserved, const QString& path, const QString& shortcut, const QString& name,
                     DWORD flags);
  HRESULT AddRecord(const QString& id, const QString& extension, const QString& shortcut, const QString& name);
  void CountBy(int step);
  void SaveAndAnnounce();

  QString m_customPath;
  QString m_systemPath;
  ComPtr<IBaseData> m_customStore;
  ComPtr<IBaseArray> m_customList;
  ComPtr<IBaseData> m_systemStore;
  ComPtr<IBaseArray> m_systemList;
  // The manager owns both dialogs, so they do not outlive it.
  std::unique_ptr<CCustomFaceDlg> m_picker;
  std::unique_ptr<CAddFaceDlg> m_addDialog;
};

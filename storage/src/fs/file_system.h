// The file operations of one view's folder (its root). The file-system manager creates one
// CWindowsFileSystem per view and is its only user.
#pragma once

#include <QString>

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
struct IFile;
struct ITXEnumDirectory;

struct IFileSystem : IDispatch {
  static constexpr IID iid = "{A23B8AC6-5602-452A-87B3-6DC030E39FF0}"_guid;
  virtual HRESULT CreateDir(BSTR path) = 0;
  // S_OK when no directory is there.
  virtual HRESULT DeleteDir(BSTR path) = 0;
  // Renames inside the parent folder; a bare new name stays in the old parent.
  virtual HRESULT RenameDir(BSTR oldPath, BSTR newPath) = 0;
  virtual HRESULT CopyDir(BSTR source, BSTR target) = 0;
  virtual HRESULT IsDirExist(BSTR path, BOOL* exists) = 0;
  virtual HRESULT DeleteFile(BSTR path) = 0;
  virtual HRESULT RenameFile(BSTR oldPath, BSTR newPath) = 0;
  virtual HRESULT CopyFile(BSTR source, BSTR target, BOOL failIfExists) = 0;
  virtual HRESULT MoveFile(BSTR source, BSTR target, BOOL failIfExists) = 0;
  // A new data object: "bIsDirectory", "nFileSize64", "dwAttribute", "dwLowDateTime" and
  // "dwHighDateTime" (last write), "dwCreationLowDateTime" and "dwCreationHighDateTime".
  virtual HRESULT GetStatus(BSTR path, IBaseData** status) = 0;
  virtual HRESULT IsFileExist(BSTR path, BOOL* exists) = 0;
  virtual HRESULT CreateFile(BSTR path, DWORD flags, IFile** file) = 0;
  virtual HRESULT ExportFile(BSTR path, BSTR plainTarget) = 0;
  virtual HRESULT ImportFile(BSTR path, BSTR plainSource) = 0;
  virtual HRESULT ExportDir(BSTR path, BSTR plainTarget) = 0;
  virtual HRESULT ImportDir(BSTR path, BSTR plainSource) = 0;
  virtual HRESULT EnumDir(BSTR path, ITXEnumDirectory** enumerator) = 0;

 protected:
  ~IFileSystem() = default;
};

namespace StatusKey {
inline constexpr char16_t IsDirectory[] = u"bIsDirectory";
inline constexpr char16_t FileSize64[] = u"nFileSize64";
inline constexpr char16_t Attribute[] = u"dwAttribute";
inline constexpr char16_t LowDateTime[] = u"dwLowDateTime";
inline constexpr char16_t HighDateTime[] = u"dwHighDateTime";
inline constexpr char16_t CreationLowDateTime[] = u"dwCreationLowDateTime";
inline constexpr char16_t CreationHighDateTime[] = u"dwCreationHighDateTime";
}  // namespace StatusKey

class CWindowsFileSystem : public ComObject<CWindowsFileSystem, AtomicCount, DispatchStub<IFileSystem>> {
 public:
  static constexpr CLSID clsid = "{0259002F-9540-4F88-AE0C-3B133F4047AF}"_guid;

  // Keeps the normalised folder and flag, and creates the folder. 1 when it exists.
  BOOL Init(const QString& folder, BOOL readOnly);
  // A path unchanged when absolute, else joined to the root.
  QString ResolvePath(const QString& path) const;
  const QString& Root() const { return m_root; }

  HRESULT CreateDir(BSTR path) override;
  HRESULT DeleteDir(BSTR path) override;
  HRESULT RenameDir(BSTR oldPath, BSTR newPath) override;
  HRESULT CopyDir(BSTR source, BSTR target) override;
  HRESULT IsDirExist(BSTR path, BOOL* exists) override;
  HRESULT DeleteFile(BSTR path) override;
  HRESULT RenameFile(BSTR oldPath, BSTR newPath) override;
  HRESULT CopyFile(BSTR source, BSTR target, BOOL failIfExists) override;
  HRESULT MoveFile(BSTR source, BSTR target, BOOL failIfExists) override;
  HRESULT GetStatus(BSTR path, IBaseData** status) override;
  HRESULT IsFileExist(BSTR path, BOOL* exists) override;
  HRESULT CreateFile(BSTR path, DWORD flags, IFile** file) override;
  HRESULT ExportFile(BSTR path, BSTR plainTarget) override;
  HRESULT ImportFile(BSTR path, BSTR plainSource) override;
  HRESULT ExportDir(BSTR path, BSTR plainTarget) override;
  HRESULT ImportDir(BSTR path, BSTR plainSource) override;
  HRESULT EnumDir(BSTR path, ITXEnumDirectory** enumerator) override;

 private:
  friend ComObject;
  CWindowsFileSystem() = default;
  ~CWindowsFileSystem() override = default;

  QString m_root;
  BOOL m_readOnly = 0;
};

// Steps through one folder of a view (ITXEnumDirectory). Holds a reference to its file
// system, so it stays sound even when its view is removed meanwhile.
#pragma once

#include <memory>
#include <optional>

#include "fs/file_system.h"
#include "interfaces/storage_file.h"
#include "port/directory_reader.h"

class CWindowsEnum : public ComObject<CWindowsEnum, AtomicCount, DispatchStub<ITXEnumDirectory>> {
 public:
  static constexpr CLSID clsid = "{7F56E9F9-2619-485B-86CA-DA2957CB1F9B}"_guid;

  HRESULT Next() override;
  HRESULT Reset() override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetFullName(BSTR* name) override;
  HRESULT IsDirectory(BOOL* directory) override;
  HRESULT GetSubEnum(ITXEnumDirectory** sub) override;

 private:
  friend ComObject;
  CWindowsEnum(ComPtr<CWindowsFileSystem> fileSystem, QString folder)
      : m_fileSystem(std::move(fileSystem)), m_folder(std::move(folder)) {}
  ~CWindowsEnum() override = default;

  bool IsPlainDirectory() const;

  ComPtr<CWindowsFileSystem> m_fileSystem;
  QString m_folder;
  bool m_atEnd = false;
  std::optional<port::DirectoryReader::Entry> m_current;
  std::unique_ptr<port::DirectoryReader> m_search;
};

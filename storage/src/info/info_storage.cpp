#include "info/info_storage.h"

#include "log/storage_log.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

HRESULT CIMInfoStorage::Init(DWORD uin, DWORD) {
  if (m_initialisedUin != 0 && m_initialisedUin == uin) {
    StorageLog::Assert(u"InfoStorage只支持一次初始化！"_s);
    return E_FAIL;
  }
  if (m_initialisedUin != 0) {
    // Another account signs in: the previous user's records go to the previous user's file
    // (the alias may already name the new folder), and nothing of them stays in memory.
    m_domains.SetFilePath(m_boundFile);
    m_domains.CommitAllAndRelease();
  }
  const QString path = QString::fromUtf16(PathAlias::UserDataRoot) + u"private.db"_s;
  m_initialisedUin = uin;
  m_boundFile = StorageBase::File::ConvertToPureFile(path);
  m_domains.SetFilePath(path);
  return S_OK;
}

HRESULT CStkInfoStorage::Init() {
  const QString path = QString::fromUtf16(PathAlias::GlobalDataRegistry) + u"stkrefdata.db"_s;
  if (!StorageBase::File::IsFileExist(path))
    (void)StorageBase::File::CopyFileW(QString::fromUtf16(PathAlias::PlatformSys) + u"stkrefdata.db"_s, path, 0);
  m_domains.SetFilePath(StorageBase::File::ConvertToPureFile(path));
  return S_OK;
}

/*
 * Answers whether a connector kind is switched on, from a table filled at the first question.
 * Loading turns the configured path into its ".dat" sibling and reads that; the XML is parsed when
 * the packed file cannot be read. Either source fills a temporary object, whose "Connector" array
 * is then flattened into one flag per id. Lookups see just those flags, so a failed load shows up
 * as switches that are off.
 */
#include "manager/connector_switches.h"

#include <algorithm>
#include <utility>

#include "interfaces/storage_file.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"
#include "shared/xml_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace peerway {

namespace {

constexpr WORD kPackedMarker = 120;
constexpr UINT64 kLargestFile = 0xFFFFFFFFull;

// Storage opens aliased paths only; a plain path goes through the file-system root.
QString StoragePath(const QString& path) {
  return StorageBase::FileView::IsFileViewFile(path) ? path : QString::fromUtf16(PathAlias::OSRoot) + path;
}

QString WithDatExtension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  // The dot counts only behind the last separator, so "a.b/nat" becomes "a.b/nat.dat" and not
  // "a.dat".
  const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return (dot > separator ? path.left(dot) : path) + u".dat"_s;
}

bool ReadWholeFile(const QString& path, QByteArray& content) {
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(StoragePath(path), FileOpen::Read | FileOpen::ShareRead, file.Put()) || !file)
    return false;
  UINT64 length = 0;
  if (FAILED(file->GetLength64(&length)) || length >= kLargestFile) return false;
  ComPtr<IBuffer> buffer;
  if (FAILED(file->ReadAll(buffer.Put())) || !buffer) return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size))) return false;
  content = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  return true;
}

}  // namespace

bool ReadPackedSwitches(const QByteArray& content, IBaseData* loaded) {
  if (!loaded || content.size() < 4) return false;
  const auto* bytes = reinterpret_cast<const BYTE*>(content.constData());
  const WORD marker = WORD((bytes[0] << 8) | bytes[1]);
  const WORD length = WORD((bytes[2] << 8) | bytes[3]);
  // Bytes behind the announced length are tolerated: 10 bytes of content admit a length of up to
  // 6, while 7 is refused.
  if (marker != kPackedMarker || length > content.size() - 4) return false;
  return SUCCEEDED(loaded->LoadFromBytes(length, bytes + 4));
}

QString ConnectorSwitches::DefaultPath() {
  const QString path = QString::fromUtf16(PathAlias::PlatformMisc) + u"nat.xml"_s;
  return StorageBase::FileView::IsFileViewFile(path) ? StorageBase::File::ConvertToPureFile(path) : path;
}

ConnectorSwitches::ConnectorSwitches(QString xmlPath) : m_xmlPath(std::move(xmlPath)) {}
ConnectorSwitches::~ConnectorSwitches() = default;
ConnectorSwitches::ConnectorSwitches(ConnectorSwitches&&) noexcept = default;
ConnectorSwitches& ConnectorSwitches::operator=(ConnectorSwitches&&) noexcept = default;

bool ConnectorSwitches::IsSwitchedOn(WORD connectorId) {
  if (!m_loaded) Load();
  BOOL on = FALSE;
  const QString name = u"bId"_s + QString::number(connectorId);
  return m_switches && SUCCEEDED(m_switches->GetBool(BaseData::Wide(name), &on)) && on;
}

void ConnectorSwitches::Load() {
  // Set before anything can fail, so a failed load is not repeated at each question.
  m_loaded = true;
  if (m_xmlPath.isEmpty()) m_xmlPath = DefaultPath();
  // Created ahead of the reading: when that fails, lookups meet an empty object and answer false.
  if (!BaseData::CreateData(m_switches.Put())) return;
  ComPtr<IBaseData> loaded;
  if (!BaseData::CreateData(loaded.Put())) return;
  const QString packed = WithDatExtension(m_xmlPath);
  QByteArray content;
  // The XML is a fallback for a packed file that cannot be read. One that is read but has a wrong
  // marker or length ends the load without a look at the XML.
  const bool read = ReadWholeFile(packed, content) ? ReadPackedSwitches(content, loaded.get()) : LoadXml(loaded.get());
  if (!read) return;
  ComPtr<IBaseArray> connectors;
  UINT count = 0;
  if (FAILED(loaded->GetArray(u"Connector", connectors.Put())) || !connectors || FAILED(connectors->GetCount(&count)))
    return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> connector;
    QString id;
    QString enable;
    // An incomplete entry is skipped without giving up the ones after it.
    if (FAILED(connectors->GetData(i, connector.Put())) || !connector ||
        !BaseData::GetStr(connector.get(), u"id", id) || !BaseData::GetStr(connector.get(), u"Enable", enable))
      continue;
    // The id is used as the key unchanged, so it has to be spelled "bId<kind>" to be found by
    // IsSwitchedOn. Anything but the exact text "TRUE" stores false.
    m_switches->SetBool(BaseData::Wide(id), enable == u"TRUE");
  }
}

bool ConnectorSwitches::LoadXml(IBaseData* loaded) const {
  if (!StorageBase::File::IsFileExist(StoragePath(m_xmlPath))) return false;
  QString root;
  if (!BaseData::LoadXmlFile(m_xmlPath, &root, loaded)) return false;
  if (root != u"LongCnnConfig") {
    ModuleLog::Write(u"-", 0, u"--", 2, u"LongCnnChannelMgr", u"取lcconf出错");
    return false;
  }
  return true;
}

}  // namespace peerway

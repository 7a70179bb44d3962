// Text exports of the history: UTF-8 with a byte-order mark, CR LF line ends, one header
// line (sender, local date and time) and the message text per record.
#include <QDateTime>

#include "interfaces/storage_file.h"
#include "msg_storage_impl.h"
#include "peer_lookups.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "storage/file_view.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

// The column order is fixed by the readers: writeRecordText takes the pack from column 0 and the
// attributes from column 1.
const char kSelectRecords[] =
    "select f_MsgPack,f_Extrainfo from t_MsgRecord where f_AspectName = ? and f_RecordListKey = ?;";

// Empty text counts as written without a call to the file.
bool write(IFile* file, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  return bytes.isEmpty() || SUCCEEDED(file->Write(buffer.GetBuffer()));
}

// A new file for the export, or null; plain paths are reached through "OSRoot:".
ComPtr<IFile> createExportFile(const QString& path) {
  // Leading slashes are dropped before the prefix is added: "/tmp/a.txt" becomes
  // "OSRoot:tmp/a.txt". A path of slashes alone gives no file.
  QString rest = path;
  while (rest.startsWith(u'/')) rest.remove(0, 1);
  ComPtr<IFile> file;
  if (rest.isEmpty() ||
      !StorageBase::File::CreateFileW(u"OSRoot:"_s + rest, FileOpen::Create | FileOpen::ReadWrite, file.put()))
    return {};
  const QByteArray bom("\xEF\xBB\xBF");
  CBuffer buffer(bom.constData(), DWORD(bom.size()));
  // The mark has to be the first thing in the file, so if it cannot be written the export does not
  // start.
  if (FAILED(file->Write(buffer.GetBuffer()))) return {};
  return file;
}

// Writes one record as a header line, its text and a blank line. A record whose pack or attributes
// do not decode is left out whole.
void writeRecordText(IFile* file, const QString& packHex, const QString& attributesHex) {
  const ComPtr<IIMMsgPack> pack = packFromHex(packHex);
  const ComPtr<IBaseData> attributes = dataFromHex(attributesHex);
  if (!pack || !attributes) return;
  ComPtr<IBaseData> header;
  DWORD time = 0;
  // Without a readable time the record is still written, dated at the start of 1970 in local time.
  if (FAILED(pack->GetFont(header.put())) || !header || FAILED(header->GetDword(u"dwTime", &time))) time = 0;
  const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(time)).toLocalTime();
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  if (local.isValid()) {
    year = local.date().year();
    month = local.date().month();
    day = local.date().day();
    hour = local.time().hour();
    minute = local.time().minute();
    second = local.time().second();
  }
  QString sender;
  (void)BaseData::GetStr(attributes.get(), u"strSenderShowName", sender);
  // The numbers are filled in before the sender is joined on, so a percent sign in a name is not
  // taken for a placeholder. The date is not padded but the time is, as in "Name 2024-3-5
  // 09:07:02".
  const QString line = sender + u" %1-%2-%3 "_s.arg(year).arg(month).arg(day) +
                       QString::asprintf("%02d:%02d:%02d \r\n", hour, minute, second);
  QString content;
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    // An element whose type cannot be read is skipped, and the rest of the message still appears
    // in order.
    if (FAILED(pack->GetElemType(i, &type))) continue;
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> part;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, part.put())) && part && SUCCEEDED(part->GetText(value.put())))
        content += value.toQString();
    } else if (type == MSG_ELEM_SYSFACE || type == MSG_ELEM_IMAGE) {
      // System faces and images get the same marker, so the export does not tell them apart; other
      // element types add nothing.
      content += u"[图片]"_s;
    }
  }
  content += u"\r\n\r\n"_s;
  (void)write(file, line);
  (void)write(file, content);
}

}  // namespace

// The select must return pack and attributes in that order. The rows are all read before the first
// is written, and a failed query adds nothing, so the caller can go on with its next list.
void CMsgStorage::exportRows(IFile* file, const QString& sql, const std::vector<Value>& values) {
  if (!m_db) return;
  try {
    for (const QStringList& row : m_db->query(sql, values)) writeRecordText(file, row.value(0), row.value(1));
  } catch (const CppSQLite3Exception&) {
  }
}

// Writes a heading with contact name and number for each readable key, then its records; a list
// without records still gets its heading. The result is S_OK even when there is no file or no
// keys.
HRESULT CMsgStorage::ExportRecordLists(BSTR aspect, IBaseArray* keys, IFile* file, LONG) {
  UINT count = 0;
  if (!file || !keys || FAILED(keys->GetCount(&count))) return S_OK;
  const QString name = toQString(aspect);
  for (UINT i = 0; i < count; ++i) {
    DWORD key = 0;
    if (FAILED(keys->GetDword(i, &key))) continue;
    (void)write(file, u"\r\n -----%1 (%2) -----------------------\r\n\r\n"_s.arg(peer_lookups::ContactName(key),
                                                                                 QString::number(LONG(key))));
    // The key is bound signed because the table holds it that way: 3000000000 is looked up as
    // -1294967296.
    exportRows(file, QString::fromLatin1(kSelectRecords), {name, LONG(key)});
  }
  return S_OK;
}

// Goes through the aspects by name and leaves the lists of each to ExportRecordLists. The file is
// made first, so if the names cannot be read it remains with just the byte-order mark.
HRESULT CMsgStorage::ExportAll(BSTR path) {
  const ComPtr<IFile> file = createExportFile(toQString(path));
  if (!file) return S_OK;
  ComPtr<IBaseArray> names;
  UINT count = 0;
  if (FAILED(GetAspectNames(names.put())) || !names || FAILED(names->GetCount(&count))) return S_OK;
  for (UINT i = 0; i < count; ++i) {
    BStr name;
    ComPtr<IMsgAspect> aspect;
    ComPtr<IBaseArray> keys;
    if (FAILED(names->GetStr(i, name.put()))) continue;
    if (OpenAspect(name.get(), aspect.put()) == S_OK && aspect) (void)aspect->GetRecordListKeys(keys.put());
    (void)write(file.get(), u"\r\n **********  %1 *********** \r\n\r\n"_s.arg(name.toQString()));
    // An aspect that could not be opened, or gave no keys, is left with its title alone.
    if (keys) (void)ExportRecordLists(name.get(), keys.get(), file.get(), 0);
  }
  return S_OK;
}

// Exports one list without headings, or with key 0 the records of the whole aspect. The rows are
// read before the file is created, so a failed query leaves no file behind.
HRESULT CMsgStorage::ExportRecordList(BSTR aspect, LONG key, BSTR path) {
  if (!m_db) return S_OK;
  const QString name = toQString(aspect);
  std::vector<QStringList> rows;
  try {
    rows = key != 0 ? m_db->query(kSelectRecords, {name, key})
                    : m_db->query("select f_MsgPack,f_Extrainfo from t_MsgRecord where f_AspectName = ?;", {name});
  } catch (const CppSQLite3Exception&) {
    return S_OK;
  }
  const ComPtr<IFile> file = createExportFile(toQString(path));
  if (!file) return S_OK;
  for (const QStringList& row : rows) writeRecordText(file.get(), row.value(0), row.value(1));
  return S_OK;
}

}  // namespace history

#include "self_extractor.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "folder_tree.h"
#include "port/codepage.h"
#include "text_paths.h"

namespace renewkit {

namespace {

constexpr char kMarker[] = "!QOPA_SFX!";
constexpr char kFormat[] = "1.10";
constexpr qint64 kFixedTail = 18;  // marker, format and count
constexpr qsizetype kBufferSize = 4096;

// True when no folder between `root` and the file's own folder is a link.
bool PathFreeOfLinks(const QString& root, const QString& relative) {
  QString walked = root;
  const QStringList steps = relative.split(u'/');
  for (qsizetype i = 0; i < steps.size(); ++i) {
    walked += u'/' + steps[i];
    if (QFileInfo(walked).isSymLink()) return false;
  }
  return true;
}

class Inflater {
 public:
  Inflater() { m_ok = inflateInit(&m_stream) == Z_OK; }
  ~Inflater() {
    if (m_ok) (void)inflateEnd(&m_stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the stream at the package's position into `out`; true only when the stream
  // reached its end within the size limit.
  bool Run(QFile& package, QIODevice& out) {
    if (!m_ok) return false;
    char input[kBufferSize];
    char output[kBufferSize];
    qint64 written = 0;
    int status = Z_OK;
    while (status == Z_OK) {
      if (m_stream.avail_in == 0) {
        const qint64 got = package.read(input, kBufferSize);
        if (got <= 0) return false;  // the data ended before the stream did
        m_stream.next_in = reinterpret_cast<Bytef*>(input);
        m_stream.avail_in = static_cast<uInt>(got);
      }
      m_stream.next_out = reinterpret_cast<Bytef*>(output);
      m_stream.avail_out = kBufferSize;
      status = inflate(&m_stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) return false;
      const qint64 produced = kBufferSize - m_stream.avail_out;
      written += produced;
      if (written > CSelfExtractor::kMaxEntrySize || out.write(output, produced) != produced) return false;
    }
    return status == Z_STREAM_END;
  }

 private:
  z_stream m_stream{};
  bool m_ok = false;
};

}  // namespace

int CSelfExtractor::ReadDirectory(const QString& packagePath) {
  m_entries.clear();
  QFile file(packagePath);
  if (!file.open(QIODevice::ReadOnly)) return kCannotOpen;
  const qint64 size = file.size();
  if (size < kFixedTail) return kNotPackage;
  // The trailer is read from the end; every length and offset must stay inside the file.
  const auto readAt = [&](qint64 distance, qint64 length, QByteArray& out) {
    if (distance > size || !file.seek(size - distance)) return false;
    out = file.read(length);
    return out.size() == length;
  };
  const auto readInt = [&](qint64 distance, std::uint32_t& value) {
    QByteArray bytes;
    if (!readAt(distance, 4, bytes)) return false;
    value = qFromLittleEndian<quint32>(bytes.constData());
    return true;
  };
  QByteArray tail;
  if (!readAt(kFixedTail, kFixedTail, tail)) return kNotPackage;
  if (tail.mid(8) != QByteArray(kMarker) || tail.mid(4, 4) != QByteArray(kFormat)) return kNotPackage;
  const std::uint32_t count = qFromLittleEndian<quint32>(tail.constData());
  if (count == 0) return kNoEntries;
  if (count > kMaxEntries) return kNotPackage;
  std::vector<Entry> entries(count);
  qint64 distance = kFixedTail;
  for (std::uint32_t n = count; n-- > 0;) {
    Entry& entry = entries[n];
    std::uint32_t nameLength = 0;
    QByteArray name;
    distance += 4;
    if (!readInt(distance, nameLength) || nameLength > kMaxNameLength) return kNotPackage;
    distance += nameLength;
    if (!readAt(distance, nameLength, name)) return kNotPackage;
    entry.name = port::FromCp936(name);
    distance += 4;
    if (!readInt(distance, entry.compressedLength)) return kNotPackage;
    distance += 4;
    if (!readInt(distance, entry.unused)) return kNotPackage;
    distance += 4;
    if (!readInt(distance, entry.dataOffset)) return kNotPackage;
    if (entry.dataOffset >= size - distance) return kNotPackage;  // data lies before the directory
  }
  m_entries = std::move(entries);
  return kSuccess;
}

int CSelfExtractor::ExtractAll(const QString& targetFolder, const QString& packagePath) {
  const int read = ReadDirectory(packagePath);
  if (read != kSuccess) return read;
  QFile package(packagePath);
  if (!package.open(QIODevice::ReadOnly)) return kCannotReopen;
  int failed = 0;
  // Last entry first, so that of two entries with one name the first one is left on disk.
  for (std::size_t i = m_entries.size(); i-- > 0;) {
    if (ExtractEntry(package, i, targetFolder) != kSuccess) ++failed;
  }
  return failed ? kEntryFailed : kSuccess;
}

int CSelfExtractor::ExtractEntry(QFile& package, std::size_t index, const QString& targetFolder) {
  Entry& entry = m_entries.at(index);
  if (!IsContainedName(entry.name)) return kEntryFailed;
  const QString root = QDir::cleanPath(ToDiskPath(targetFolder));
  const QString relative = ToDiskPath(entry.name);
  entry.outputPath = root + u'/' + relative;
  if (!PathFreeOfLinks(root, relative)) return kEntryFailed;
  const QString folder = QFileInfo(entry.outputPath).path();
  if (!FolderExists(folder)) CreateFolderTree(folder);
  if (!PathFreeOfLinks(root, relative)) return kEntryFailed;
  // Written beside and renamed into place: a damaged entry leaves the file there as it was.
  QSaveFile out(entry.outputPath);
  if (!out.open(QIODevice::WriteOnly)) return kEntryFailed;
  Inflater inflater;
  if (!package.seek(entry.dataOffset) || !inflater.Run(package, out)) {
    out.cancelWriting();
    return kEntryFailed;
  }
  return out.commit() ? kSuccess : kEntryFailed;
}

}  // namespace renewkit

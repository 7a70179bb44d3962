// Picture files of messages: preparing a picture for sending (copied or converted into the
// picture folder under its content name) and checking pictures received from peers.
#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "kernel/messages/picture_names.h"
#include "msg_body_format.h"
#include "msg_log.h"
#include "shared/buffer.h"
#include "shared/str_util.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kJpegQuality = 90;
const QString kImageFolder = u"UserDataImage:"_s;

QString ContentName(const CBuffer& digest) { return StrUtil::HashToFileName(digest); }

// Converts a BMP into a JPEG named after the JPEG's own digest; the target path, or empty.
QString ConvertBitmap(const QString& source, const CBuffer& sourceDigest) {
  QImage image;
  if (!image.load(StorageBase::File::ConvertToPureFile(source), "BMP")) return {};
  // Grey and low-colour pictures are widened to 24-bit RGB before they are saved as JPEG.
  if (image.isGrayscale() || image.depth() < 24) image = image.convertToFormat(QImage::Format_RGB888);
  // The JPEG's digest is known only once the file is written, so it is first saved under the BMP's
  // digest and renamed afterwards.
  const QString staged = kImageFolder + ContentName(sourceDigest) + u".jpg"_s;
  if (!image.save(StorageBase::File::ConvertToPureFile(staged), "JPG", kJpegQuality)) return {};
  CBuffer digest;
  DWORD size = 0;
  if (!Util::FileView::GetFileHash(staged, digest, size)) return {};
  const QString target = kImageFolder + ContentName(digest) + u".jpg"_s;
  if (target == staged) return target;
  // The name comes from the content, so an existing target is taken as the same picture and the
  // staged file is dropped.
  if (StorageBase::File::IsFileExist(target)) {
    (void)StorageBase::File::DeleteFileW(staged);
    return target;
  }
  return StorageBase::File::RenameFile(staged, target) ? target : QString();
}

// A plain extension keeps the copy's name inside the picture folder.
bool IsPlainExtension(const QString& extension) {
  // With separators and full stops excluded, the extension cannot add a folder to the target path.
  if (extension.isEmpty() || extension.size() > 8) return false;
  return std::all_of(extension.begin(), extension.end(),
                     [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

}  // namespace

namespace MsgUtil {

// Returns 1 when the picture is ready to send. The image's path is changed only in the last step,
// so earlier failures leave it as it was.
BOOL PrepareImageFile(IIMMsgImage* image, OtherPictureFiles others) {
  if (!image) return 0;
  BStr pathText;
  if (FAILED(image->GetPath(pathText.Put()))) return 0;
  const QString path = pathText.ToQString();
  if (path.isEmpty()) return 0;
  // Custom faces keep their path and are neither hashed nor copied.
  if (path.contains(u"UserDataCustomFace:"_s)) return 1;
  CBuffer digest;
  DWORD size = 0;
  if (!Util::FileView::GetFileHash(path, digest, size)) return 0;
  // Without a full stop lastIndexOf gives -1, so the whole path is taken as the extension.
  const QString extension = path.mid(path.lastIndexOf(u'.') + 1);
  QString target;
  if (extension.compare(u"bmp"_s, Qt::CaseInsensitive) == 0) {
    target = ConvertBitmap(path, digest);
  } else if (extension.compare(u"jpg"_s, Qt::CaseInsensitive) == 0 ||
             extension.compare(u"gif"_s, Qt::CaseInsensitive) == 0 ||
             (others == OtherPictureFiles::kCopied && IsPlainExtension(extension))) {
    // JPG and GIF are copied in either mode; others, PNG and "jpeg" among them, need kCopied and a
    // plain extension. The extension keeps its letter case, so the same content can exist under
    // both .jpg and .JPG where file names are case-sensitive.
    target = kImageFolder + ContentName(digest) + u'.' + extension;
    // A file already stored under this content name is reused. A failed copy clears the target,
    // which makes the whole call return 0.
    if (!StorageBase::File::IsFileExist(target) && !StorageBase::File::CopyFileW(path, target, 0)) target.clear();
  }
  if (target.isEmpty()) return 0;
  return SUCCEEDED(image->SetPath(reinterpret_cast<LPCWSTR>(target.utf16()))) ? 1 : 0;
}

}  // namespace MsgUtil

namespace PictureName {

bool ParseReceivedName(const QString& name, QByteArray& digest, QString& extension) {
  return msgbody::ParseContentName(name, digest, extension);
}

// The file's MD5 must equal the digest taken from its name. On false the function has also tried
// to delete the file, so the caller must not go on using the path.
bool VerifyReceivedFile(const QString& path, const QByteArray& digest) {
  QFile file(StorageBase::File::ConvertToPureFile(path));
  // A digest that is not 16 bytes long fails before the file is opened, and the file is removed in
  // that case too.
  if (digest.size() == 16 && file.open(QIODevice::ReadOnly)) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reads the file to its end and returns false on a read error, which counts as a
    // mismatch.
    if (hash.addData(&file) && hash.result() == digest) return true;
    file.close();
  }
  msglog::Write(2, u"DORASSERT", u"received picture does not match its name: %1"_s.arg(path));
  (void)file.remove();
  return false;
}

}  // namespace PictureName

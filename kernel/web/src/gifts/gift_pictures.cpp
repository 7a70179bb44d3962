// The gift picture batch: which pictures a new catalogue needs, fetching them one by one,
// storing each under the digest of its bytes, and applying the catalogue at the end.

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>

#include "common/image_util.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_helpers.h"
#include "gifts/gift_paths.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/str_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace gifts {
namespace {

constexpr BYTE kPictureTries = 3;
// The answer for an empty picture queue.
constexpr HRESULT kNoPicture = HRESULT(0x80070490);

void LogBoth(const QString& text) {
  GiftTexts::Log(u"DORASSERT", {text});
  GiftTexts::Log(u"GiftLog", {text});
}

// The extension of the picture in `bytes` when they decode as one of the known formats.
QString PictureExtension(const QByteArray& bytes) {
  // Full decoding comes first, so bytes that merely begin like a picture give no extension.
  if (QImage::fromData(bytes).isNull()) return {};
  const DWORD type =
      ImageUtil::DetectImageType(reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()));
  QString ext;
  if (type == ImageUtil::IMAGE_TYPE_UNKNOWN || !ImageUtil::GetImageExtByType(type, ext)) return {};
  return ext;
}

}  // namespace

// Two passes over separate sets, so no id comes twice: first the stored gifts that the new
// catalogue keeps, listed when the version differs or the picture file is gone, then the gifts
// only the new catalogue has. Stored gifts it no longer holds are left to ApplyCatalogue.
std::vector<DWORD> CGiftMgr::PicturesToDownload() const {
  std::vector<DWORD> ids;
  for (const auto& [id, stored] : m_stored) {
    const auto fresh = m_new.find(id);
    if (fresh == m_new.end()) continue;
    // Versions are compared as numbers: "3" and "03" are equal, and text that is no number counts
    // as 0.
    const bool changed =
        contacts::ReadStr(stored.get(), u"ver").toUInt() != contacts::ReadStr(fresh->second.get(), u"ver").toUInt();
    if (changed || !GiftPaths::HasPictureFile(stored.get())) ids.push_back(id);
  }
  for (const auto& [id, item] : m_new)
    if (!m_stored.contains(id)) ids.push_back(id);
  return ids;
}

HRESULT CGiftMgr::StartPictureBatch(const std::vector<DWORD>& ids) {
  // A call during a running batch succeeds without starting another; the batch under way answers
  // the waiters.
  if (m_pictureBatchPending) return S_OK;
  if (ids.empty()) {
    // Nothing to fetch: the catalogue is current at once (its version, its removals).
    ApplyCatalogue();
    m_giftInfoWaiters.Complete(CallbackResult::Success, nullptr);
    return S_OK;
  }
  // Only the front id is requested here; OnPictureDownloaded asks for the others one after
  // another.
  m_pictureQueue.assign(ids.begin(), ids.end());
  m_failures = 0;
  const HRESULT hr = m_downloads->Add(m_pictureQueue.front(), 0, nullptr, m_pictureSink.get());
  if (SUCCEEDED(hr)) m_pictureBatchPending = true;
  return hr;
}

void CGiftMgr::FinishPictureBatch(LONG code) {
  // Cleared before the waiters are told, so one that starts a new batch from its callback is not
  // turned away as already pending.
  m_pictureBatchPending = false;
  m_giftInfoWaiters.Complete(code, nullptr);
}

void CGiftMgr::OnPictureDownloaded(LONG code, DWORD id, IBaseData* result) {
  const auto nextPicture = [this] {
    // The special code keeps an empty queue apart from a failed Add. The success branch must know
    // which it was: the first applies the catalogue, the second fails the batch.
    return m_pictureQueue.empty() ? kNoPicture
                                  : m_downloads->Add(m_pictureQueue.front(), 0, nullptr, m_pictureSink.get());
  };
  const auto dropFromQueue = [this, id] {
    if (const auto it = std::find(m_pictureQueue.begin(), m_pictureQueue.end(), id); it != m_pictureQueue.end())
      m_pictureQueue.erase(it);
  };
  if (std::find(m_pictureQueue.begin(), m_pictureQueue.end(), id) == m_pictureQueue.end())
    LogBoth(u"无此图片dwKey=%1, HttpDownGiftPicList_OnCallback,"_s.arg(id));

  if (code == CallbackResult::Success) {
    GiftTexts::Log(u"GiftLog", {u"已下载礼物图片(dwGiftId=%1)"_s.arg(id)});
    if (!StorePicture(id, result)) {
      FinishPictureBatch(CallbackResult::Failed);
      return;
    }
    // The id must leave the queue before nextPicture runs, or the same picture would be requested
    // again.
    dropFromQueue();
    const HRESULT hr = nextPicture();
    if (SUCCEEDED(hr)) return;
    if (hr != kNoPicture) {
      FinishPictureBatch(CallbackResult::Failed);
      return;
    }
    GiftTexts::Log(u"GiftLog", {u"下载礼物图片完成。"_s});
    // Applied before the waiters hear of success, so that they find the new catalogue in place.
    ApplyCatalogue();
    FinishPictureBatch(CallbackResult::Success);
    return;
  }

  ++m_failures;
  GiftTexts::Log(u"GiftLog", {u"下载礼物图片文件失败(dwGiftId=%1),次数=%2"_s.arg(id).arg(m_failures)});
  // Failures 1 and 2 leave the id queued, so nextPicture can ask for it again; failure 3 drops it
  // and the count restarts at 0 for the next picture.
  if (m_failures >= kPictureTries) {
    GiftTexts::Log(u"GiftLog", {u"下载礼物图片文件(dwGiftId=%1)失败次数过大，跳过下载下一图片！"_s.arg(id)});
    m_failures = 0;
    dropFromQueue();
  }
  // The retry (or the next picture) goes on in the background; the waiters hear the failure now.
  (void)nextPicture();
  FinishPictureBatch(CallbackResult::Failed);
}

bool CGiftMgr::StorePicture(DWORD id, IBaseData* result) {
  const QString downloaded = GiftPaths::DownloadedFile(result);
  QByteArray bytes;
  if (QFile in(downloaded); !downloaded.isEmpty() && in.open(QIODevice::ReadOnly)) bytes = in.readAll();
  QFile::remove(downloaded);

  const QString ext = PictureExtension(bytes);
  const QString folder = GiftPaths::PictureFolder();
  // A download that could not be read left `bytes` empty, which gives an empty extension and so
  // ends here too.
  if (ext.size() <= 3 || folder.isEmpty()) return false;
  const QString name = StrUtil::HashToFileName(StrUtil::Md5(bytes)) + ext;
  QFile out(QDir(folder).filePath(name));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return false;
  // Closing flushes the data before the record below starts to point at the file.
  out.close();

  ComPtr<IBaseData> item;
  // The record gets the aliased path, not the absolute one. Without a record the picture still
  // counts as stored.
  if (m_aspect && SUCCEEDED(m_aspect->GetOrCreateData(id, item.put())) && item)
    item->SetStr(u"PicPath", BaseData::Wide(QString::fromUtf16(GiftPaths::kPictureFolder) + name));
  return true;
}

void CGiftMgr::ApplyCatalogue() {
  if (const ComPtr<IHomedeckSetting> settings = GiftTexts::Settings(m_services))
    (void)settings->SetGiftXmlFileVersion(m_newVersion);
  if (!m_aspect) return;
  for (DWORD id : PicturesToDownload())
    if (const auto fresh = m_new.find(id); fresh != m_new.end()) (void)m_aspect->SetData(id, fresh->second.get());
  for (const auto& [id, stored] : m_stored) {
    if (m_new.contains(id)) continue;
    (void)m_aspect->RemoveData(id);
    // Only a picture of our own folder is ever deleted, whatever the stored path says.
    const QString picPath = contacts::ReadStr(stored.get(), u"PicPath");
    const QString file =
        picPath.isEmpty() ? QString() : StorageBase::File::ConvertToPureFile(GiftPaths::Resolve(picPath));
    // An empty path fails this test, so a record without a picture removes no file.
    if (GiftPaths::IsInPictureFolder(file)) QFile::remove(file);
  }
  (void)m_aspect->SetModified();
}

}  // namespace gifts

// Downloading and checking the gift catalogue file ("GiftConfig.xml").

#include "gifts/gift_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "gifts/gift_helpers.h"
#include "gifts/gift_paths.h"
#include "shared/base_data.h"
#include "shared/xml_util.h"

using namespace Qt::StringLiterals;

namespace gifts {
namespace {

constexpr BYTE kCatalogueTries = 3;
// A catalogue of a few hundred gifts is some tens of kilobytes. The file is parsed and kept
// on the main thread, so a larger one is refused rather than read.
constexpr qint64 kMaxCatalogueBytes = 1 << 20;

// Keeps the downloaded bytes as "GiftConfig.xml" in the gift picture folder.
void KeepCatalogueCopy(const QByteArray& bytes) {
  const QString folder = GiftPaths::PictureFolder();
  if (bytes.isEmpty() || folder.isEmpty()) return;
  QFile copy(QDir(folder).filePath(u"GiftConfig.xml"_s));
  if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) copy.write(bytes);
}

}  // namespace

QString CGiftMgr::DownloadQueue::GetDownloadUrl(DWORD key, DWORD, IUnknown*) {
  if (key == 0 || !m_owner) return {};
  BSTR url = nullptr;
  (void)m_owner->GetDownloadUrl(key, &url);
  if (!url) return {};
  const QString text = QString::fromUtf16(url);
  SysFreeString(url);
  return text;
}

HRESULT CGiftMgr::HttpDownXmlFile() {
  m_failures = 0;
  if (m_catalogueDownloading) return S_OK;
  // Without an address the queue would drop the job silently and the waiters would wait for ever.
  if (m_configUrl.isEmpty()) return E_FAIL;
  const HRESULT hr = m_downloads->Add(kCatalogueKey, 0, nullptr, m_catalogueSink.get());
  if (SUCCEEDED(hr)) {
    GiftTexts::Log(u"GiftLog", {u"HttpDownXmlFile下载礼物xml配置文件"_s});
    m_catalogueDownloading = true;
  }
  return hr;
}

void CGiftMgr::FinishCatalogue(LONG code) {
  m_catalogueDownloading = false;
  m_giftInfoWaiters.Complete(code, nullptr);
}

void CGiftMgr::OnCatalogueDownloaded(LONG code, DWORD key, IBaseData* result) {
  if (key != kCatalogueKey) {
    const QString text = u"返回居然不是xml文件标志, dwKey=%1!"_s.arg(key);
    GiftTexts::Log(u"DORASSERT", {text});
    GiftTexts::Log(u"GiftLog", {text});
  }
  if (code != CallbackResult::Success) {
    ++m_failures;
    GiftTexts::Log(u"GiftLog", {u"下载Xml文件失败！次数=%1"_s.arg(m_failures)});
    if (m_failures >= kCatalogueTries) {
      GiftTexts::Log(u"GiftLog", {u"下载Xml配置文件失败次数过大，停止下载！"_s});
    } else if (SUCCEEDED(m_downloads->Add(kCatalogueKey, 0, nullptr, m_catalogueSink.get()))) {
      return;  // the retry is under way
    }
    FinishCatalogue(CallbackResult::Failed);
    return;
  }
  switch (LoadCatalogue(result)) {
    case Catalogue::kInvalid:
      FinishCatalogue(CallbackResult::Failed);
      return;
    case Catalogue::kNoGifts:
      // Naming no gift is no reason to drop the stored ones: they, their pictures and the
      // stored version stay as they are.
      FinishCatalogue(CallbackResult::Success);
      return;
    case Catalogue::kGifts:
      break;
  }
  // A batch that cannot start ends the refresh as a failure.
  if (FAILED(StartPictureBatch(PicturesToDownload()))) {
    FinishCatalogue(CallbackResult::Failed);
    return;
  }
  GiftTexts::Log(u"GiftLog", {u"下载Xml文件成功。"_s});
  m_catalogueDownloading = false;
}

CGiftMgr::Catalogue CGiftMgr::LoadCatalogue(IBaseData* result) {
  const QString file = GiftPaths::DownloadedFile(result);
  if (file.isEmpty()) return Catalogue::kInvalid;
  if (QFileInfo(file).size() > kMaxCatalogueBytes) {
    GiftTexts::Log(u"GiftLog", {u"礼物配置文件过大，不予加载"_s});
    QFile::remove(file);
    return Catalogue::kInvalid;
  }
  Catalogue content = Catalogue::kInvalid;
  const ComPtr<IBaseData> document = contacts::NewData();
  QString root;
  if (!document || !BaseData::LoadXmlFile(file, &root, document.get())) {
    GiftTexts::Log(u"GiftLog", {u"礼物配置文件非法，它不是xml格式文件！"_s});
  } else if (root != u"gifts-config"_s) {
    GiftTexts::Log(u"GiftLog", {u"xml文件格式错误，没有gifts-config项"_s});
  } else {
    content = Catalogue::kNoGifts;
    ComPtr<IBaseArray> gifts;
    UINT count = 0;
    if (FAILED(document->GetArray(u"gift", gifts.put())) || !gifts || FAILED(gifts->GetCount(&count))) {
      GiftTexts::Log(u"GiftLog", {u"xml文件中居然没有gift项，空配置"_s});
    } else {
      m_new.clear();
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> item;
        if (FAILED(gifts->GetData(i, item.put())) || !item) continue;
        // A picture path is named by this client alone, never by the server.
        (void)item->Remove(u"PicPath", 0);
        bool ok = false;
        const DWORD id = contacts::ReadStr(item.get(), u"id").toUInt(&ok);
        if (ok) m_new[id] = item;
      }
      if (!m_new.empty()) content = Catalogue::kGifts;
    }
  }
  QFile downloaded(file);
  if (downloaded.open(QIODevice::ReadOnly)) {
    KeepCatalogueCopy(downloaded.readAll());
    downloaded.close();
  }
  QFile::remove(file);
  return content;
}

}  // namespace gifts

/*
 * Shares loaded images between users by key and keeps a limited number of unused ones for reuse.
 * Use is counted by the image's own AddRef and Release, not by the shared_ptr count. Acquire does
 * not count the caller, who must call AddRef; when Release brings the count to zero, the image is
 * parked in an idle list.
 */
#include "lookkit/image_cache.h"

CCachedImage::CCachedImage(QString key) : m_key(std::move(key)) {}

CCachedImage::~CCachedImage() = default;

LONG CCachedImage::AddRef() { return ++m_refs; }

LONG CCachedImage::Release() { return --m_refs; }

LONG CCachedImage::GetRefCount() const { return m_refs; }

const QString& CCachedImage::GetKey() const { return m_key; }

namespace lookkit {
namespace {

// Lets textures that outlive the shared cache at exit drop their image without touching the
// destroyed cache.
bool g_cacheGone = false;

}  // namespace

ImageCache::~ImageCache() {
  Clear();
  if (this == &SharedImageCache()) g_cacheGone = true;
}

std::shared_ptr<CCachedImage> ImageCache::Acquire(const QString& key, bool* created) {
  const auto found = m_images.find(key);
  if (found == m_images.end()) {
    auto image = std::make_shared<CCachedImage>(key);
    m_images.emplace(key, image);
    if (created) *created = true;
    return image;
  }
  if (created) *created = false;
  // An idle image is about to be used again, so it leaves the idle list and can't be evicted
  // before the caller counts itself.
  if (found->second->GetRefCount() <= 0) {
    if (const auto idle = m_idleIndex.find(key); idle != m_idleIndex.end()) {
      m_idle.erase(idle->second);
      m_idleIndex.erase(idle);
    }
  }
  return found->second;
}

void ImageCache::Release(std::shared_ptr<CCachedImage>& holder) {
  const std::shared_ptr<CCachedImage> image = std::move(holder);
  holder.reset();
  if (!image || image->Release() > 0) return;
  Park(image);
}

void ImageCache::Park(const std::shared_ptr<CCachedImage>& image) {
  const auto entry = m_images.find(image->GetKey());
  // After a Clear, the key may be gone or belong to a newer image; the old one is then simply let
  // go.
  if (entry == m_images.end() || entry->second != image) return;
  if (const auto idle = m_idleIndex.find(image->GetKey()); idle != m_idleIndex.end()) {
    m_idle.erase(idle->second);
    m_idleIndex.erase(idle);
  }
  m_idle.push_back(image);
  m_idleIndex[image->GetKey()] = std::prev(m_idle.end());
  while (m_idle.size() > kMaxIdle) {
    // This copy keeps the image alive while its key is used for the two erasures below.
    const std::shared_ptr<CCachedImage> oldest = m_idle.front();
    m_idle.pop_front();
    m_idleIndex.erase(oldest->GetKey());
    m_images.erase(oldest->GetKey());
  }
}

void ImageCache::Clear() {
  m_idleIndex.clear();
  m_idle.clear();
  m_images.clear();
}

ImageCache& SharedImageCache() {
  static ImageCache cache;
  return cache;
}

void ReleaseCachedImage(std::shared_ptr<CCachedImage>& holder) {
  if (g_cacheGone) {
    holder.reset();
    return;
  }
  SharedImageCache().Release(holder);
}

}  // namespace lookkit

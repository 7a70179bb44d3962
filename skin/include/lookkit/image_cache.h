// The process-wide cache of decoded skin images that textures share: one image per key
// (file and load options); an image no texture holds stays decoded for reuse until 101 such
// idle images have piled up, the oldest going first. Main thread only.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>

#include <QImage>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

// A decoded image with its cache key and the number of textures holding it.
class CCachedImage {
 public:
  explicit CCachedImage(QString key);
  virtual ~CCachedImage();
  CCachedImage(const CCachedImage&) = delete;
  CCachedImage& operator=(const CCachedImage&) = delete;

  virtual LONG AddRef();
  // The new count.
  virtual LONG Release();
  virtual LONG GetRefCount() const;
  virtual const QString& GetKey() const;

  // Empty until loaded; stays empty when the file does not load.
  QImage& GetImage() { return m_image; }

 private:
  QString m_key;
  LONG m_refs = 0;
  QImage m_image;
};

namespace lookkit {

class ImageCache {
 public:
  static constexpr std::size_t kMaxIdle = 101;

  ImageCache() = default;
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The image for `key`, made (empty, count 0) when missing, with *created telling which; an
  // idle image is revived. Its count is not raised here: the holder adds its reference.
  std::shared_ptr<CCachedImage> Acquire(const QString& key, bool* created);
  // Clears the holder and drops its reference; an image nobody holds becomes idle.
  void Release(std::shared_ptr<CCachedImage>& holder);
  // Forgets every image (the library's unload); images still held live on with their holders.
  void Clear();

  std::size_t ImageCount() const { return m_images.size(); }
  std::size_t IdleCount() const { return m_idle.size(); }
  bool Contains(const QString& key) const { return m_images.count(key) != 0; }

 private:
  void Park(const std::shared_ptr<CCachedImage>& image);
  std::map<QString, std::shared_ptr<CCachedImage>> m_images;
  std::list<std::shared_ptr<CCachedImage>> m_idle;  // oldest release first
  std::map<QString, std::list<std::shared_ptr<CCachedImage>>::iterator> m_idleIndex;
};

// The library's cache.
ZV_TEST_API ImageCache& SharedImageCache();
// Drops the holder's reference through the library's cache, or only clears the holder once
// the cache is gone (a texture outliving the library's unload).
void ReleaseCachedImage(std::shared_ptr<CCachedImage>& holder);

}  // namespace lookkit

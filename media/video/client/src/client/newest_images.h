// A queue of images that keeps the newest 11: an image added while 11 wait pushes the oldest
// out. Not locked; its owner guards it.
#pragma once

#include <deque>

#include <QByteArray>

namespace fauxcam {

class NewestImages {
 public:
  static constexpr size_t kKept = 11;

  void Append(QByteArray image) {
    if (m_images.size() >= kKept) m_images.pop_front();
    m_images.push_back(std::move(image));
  }
  // Moves every image to the end of `to`, under the same rule.
  void MoveAllTo(NewestImages& to) {
    for (QByteArray& image : m_images) to.Append(std::move(image));
    m_images.clear();
  }
  bool Empty() const { return m_images.empty(); }
  size_t Size() const { return m_images.size(); }
  const QByteArray& Front() const { return m_images.front(); }
  void PopFront() { m_images.pop_front(); }
  void Clear() { m_images.clear(); }

 private:
  std::deque<QByteArray> m_images;
};

}  // namespace fauxcam

// The decoded bytes a view's pictures hold together. A picture reserves its bytes before it
// decodes; when they do not fit, the pictures that are not on screen let theirs go, the least
// recently drawn first, and decode again when they are shown.
#pragma once

#include <functional>
#include <vector>

#include <QtGlobal>

namespace pictures {

class PictureBudget {
 public:
  explicit PictureBudget(qint64 limit) : m_limit(limit) {}

  // What the budget asks of a holder: whether it is on screen, and to let its bytes go (its
  // reservation has then ended).
  struct Holder {
    std::function<bool()> shown;
    std::function<void()> drop;
  };

  // Reserves `bytes` for `holder` (replacing its earlier reservation); false, and nothing
  // reserved, when they do not fit even after every holder off screen let its bytes go.
  [[nodiscard]] bool Reserve(const void* holder, qint64 bytes, Holder calls);
  // The holder was drawn: it is the last to let its bytes go.
  void Touch(const void* holder);
  void Release(const void* holder);

  qint64 Used() const { return m_used; }

 private:
  struct Entry {
    const void* holder;
    qint64 bytes;
    Holder calls;
  };

  const qint64 m_limit;
  qint64 m_used = 0;
  std::vector<Entry> m_entries;  // least recently drawn first
};

}  // namespace pictures

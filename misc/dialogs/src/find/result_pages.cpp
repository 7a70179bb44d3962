#include "find/result_pages.h"

#include <algorithm>

namespace sundrix::dialogs {

void ResultPages::reset(std::vector<FoundEntry> all) {
  m_all = std::move(all);
  m_pageEntries.clear();
  m_page = 0;
}

int ResultPages::PageCount() const {
  const int pages = (Total() + kRowsPerPage - 1) / kRowsPerPage;
  return std::max(pages, 1);
}

const std::vector<FoundEntry>& ResultPages::TurnTo(int page) {
  m_page = std::clamp(page, 0, PageCount() - 1);
  const auto first = std::min<size_t>(size_t(m_page) * kRowsPerPage, m_all.size());
  const auto last = std::min<size_t>(first + kRowsPerPage, m_all.size());
  m_pageEntries.assign(m_all.begin() + std::ptrdiff_t(first), m_all.begin() + std::ptrdiff_t(last));
  return m_pageEntries;
}

void ResultPages::DropWithout(const std::function<bool(DWORD)>& hasDetails, bool fromAll) {
  const auto missing = [&](const FoundEntry& entry) { return !hasDetails(entry.id); };
  if (fromAll) {
    for (const FoundEntry& entry : m_pageEntries)
      if (missing(entry)) std::erase(m_all, entry);
  }
  std::erase_if(m_pageEntries, missing);
}

}  // namespace sundrix::dialogs

// The local contact search: buddies by name and remark, groups, discussions and members of
// one group or discussion, by plain text or pinyin, with caches of earlier queries.
#pragma once

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include <QString>
#include <QStringList>

#include "interfaces/contact_searcher.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "services/service_source.h"
#include "shared/base_data.h"

namespace presence {

// Where the searcher takes its candidates and texts from; a list source answers nothing
// (std::nullopt) when its service is missing.
struct SearchSources {
  std::function<std::vector<DWORD>()> buddies;
  std::function<bool(DWORD)> isBuddy;
  std::function<QString(DWORD)> name;
  std::function<QString(DWORD)> remark;
  std::function<std::optional<std::vector<DWORD>>()> groups;
  std::function<QString(DWORD)> groupName;
  std::function<std::optional<std::vector<DWORD>>(DWORD)> groupMembers;
  std::function<std::optional<std::vector<DWORD>>()> discussions;
  std::function<QString(DWORD)> discussName;
  std::function<std::optional<std::vector<DWORD>>(DWORD)> discussMembers;
  std::function<DWORD()> selfUin;
};

// The sources of the running system: the relation, contact information and remark services.
SearchSources ServiceSearchSources(const ServiceSource& services);

// Query class bits.
namespace QueryClass {
inline constexpr int kChinese = 1;
inline constexpr int kDigit = 2;
inline constexpr int kLetter = 4;
inline constexpr int kOther = 8;
}  // namespace QueryClass

struct TextMatch {
  bool found = false;
  int position = -1;
  int length = 0;
};

// Classifies a lower-cased query; `chinese` receives its double-byte characters.
int ClassifyQuery(const QString& query, QStringList* chinese);
TextMatch MatchText(const QString& text, const QString& pattern, bool pinyin, const QStringList& chinese);
// The query's pinyin (whole syllables), as text.
QString PinyinOf(const QString& text);

class ZV_TEST_API CContactSearcher final
    : public ComObject<CContactSearcher, SingleThreadCount, DispatchStub<IContactSearcher>, IdleIMObject> {
 public:
  explicit CContactSearcher(ServiceSource services = kernel::PlatformService);

  HRESULT SearchContacts(BSTR query, IBaseArray** hits) override;
  HRESULT SearchGroups(BSTR query, IBaseArray** hits) override;
  HRESULT SearchMembers(DWORD number, BSTR query, IBaseArray** hits, BOOL isGroup) override;
  HRESULT SearchDiscussions(BSTR query, IBaseArray** hits) override;
  HRESULT NotOffered(DWORD, BSTR, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT ClearSearchCache() override;

  void SetSources(SearchSources sources) { m_sources = std::move(sources); }

 private:
  ~CContactSearcher() override = default;

  // Members are cached per group or discussion: (is a group, number, query).
  using MemberKey = std::tuple<bool, DWORD, QString>;
  struct CacheEntry {
    QString query;
    ComPtr<IBaseArray> hits;
  };
  struct Query {
    QString text;
    QString pinyin;
    int classes = 0;
    QStringList chinese;
  };

  Query Prepare(BSTR query) const;
  // The first match of `text` under the query's modes.
  TextMatch Match(const Query& query, const QString& text) const;
  static ComPtr<IBaseArray> Lookup(const std::vector<CacheEntry>& cache, const QString& query, bool* exact);

  SearchSources m_sources;
  std::vector<CacheEntry> m_buddyCache;
  std::vector<CacheEntry> m_groupCache;
  std::vector<std::pair<MemberKey, ComPtr<IBaseArray>>> m_memberCache;
};

}  // namespace presence

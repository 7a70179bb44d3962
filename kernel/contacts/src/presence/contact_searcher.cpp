/*
 * Finds buddies, groups, discussions and the members of one group or discussion by typed text,
 * comparing literally or by pinyin. Each search prepares the query once, matches it against the
 * candidates' names and returns records with the position and length of the hit. All data comes
 * through a set of functions bound to the services. Buddy, group and member results are cached
 * until ClearSearchCache, and a query that contains an earlier one searches only that one's hits.
 * Discussions are searched afresh each time.
 */
#include "core/peer_lookups.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "kernel/contacts/contact_util.h"
#include "port/codepage.h"
#include "presence/contact_searcher_impl.h"
#include "presence/presence_util.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr int kNameHit = 1;
constexpr int kRemarkHit = 2;
// Shares its value with the remark hit without a clash: this one is stored under "nHitType", the
// other under "nHitContent".
constexpr int kGroupHit = 2;
constexpr int kDiscussionHit = 0;

// Range of the first byte of a double-byte character in code page 936.
bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Any failure gives an empty text, which MatchText never matches, so a contact without data simply
// yields no hit.
QString InfoText(const ServiceSource& services, DWORD uin, const char16_t* key, bool remark) {
  ComPtr<IBaseData> record;
  if (remark) {
    const ComPtr<IContactRemarkMgr> remarks = FindService<IContactRemarkMgr>(services);
    if (!remarks || FAILED(remarks->GetRemarkInfo(uin, record.Put()))) return {};
  } else {
    const ComPtr<IContactInfoCore> info = FindService<IContactInfoCore>(services);
    if (!info || FAILED(info->GetContactInfo(uin, 3, record.Put()))) return {};
  }
  return ReadStr(record.get(), key);
}

ComPtr<IBaseData> AddHit(IBaseArray* hits) {
  ComPtr<IBaseData> hit;
  if (!hits || FAILED(hits->CreateData(hit.Put()))) return {};
  return hit;
}

// Adds a buddy or member hit.
void AddPersonHit(IBaseArray* hits, DWORD uin, const QString& name, const QString& matched, int content,
                  const TextMatch& match) {
  // An empty match would leave nothing to highlight, so it is refused before a record is created
  // in the array.
  if (matched.isEmpty() || match.length == 0) {
    Assert(u"invalid arg"_s);
    return;
  }
  const ComPtr<IBaseData> hit = AddHit(hits);
  if (!hit) return;
  hit->SetDword(u"dwUin", uin);
  hit->SetStr(u"strResultNickname", BaseData::Wide(name));
  hit->SetStr(u"strResultRemark", u"");
  // Holds the text that matched, name or remark. The position and length below count within this
  // string, not within the nickname.
  hit->SetStr(u"strResultAccount", BaseData::Wide(matched));
  hit->SetStr(u"strResultOther", u"");
  hit->SetInt(u"nHitContent", content);
  hit->SetInt(u"nHitLen", match.length);
  hit->SetInt(u"nHitPos", match.position);
}

void AddNumberHit(IBaseArray* hits, const char16_t* key, DWORD number, int type, const QString& name,
                  const TextMatch& match) {
  // The name serves only this check; the record carries the number and the place of the hit, not
  // the text.
  if (number == 0 || name.isEmpty() || match.position < 0 || match.length <= 0) {
    Assert(u"invalid arg"_s);
    return;
  }
  const ComPtr<IBaseData> hit = AddHit(hits);
  if (!hit) return;
  hit->SetDword(key, number);
  hit->SetInt(u"nHitType", type);
  hit->SetInt(u"nHitPos", match.position);
  hit->SetInt(u"nHitLen", match.length);
}

// The numbers held under `key` in earlier hits (0 left out).
std::vector<DWORD> NumbersOfHits(IBaseArray* hits, const char16_t* key) {
  // Turns the hits of an earlier search into the candidates of a narrower one.
  std::vector<DWORD> numbers;
  const UINT count = CountOf(hits);
  for (UINT i = 0; i < count; ++i) {
    const ComPtr<IBaseData> hit = ArrayItem(hits, i);
    if (!hit) {
      Assert(u"oh?!"_s);
      continue;
    }
    if (const DWORD number = ReadDword(hit.get(), key)) numbers.push_back(number);
  }
  return numbers;
}

// The "dwUin" (or "dwMemUin") of each member record.
std::vector<DWORD> MemberUins(IBaseArray* members, const char16_t* key) {
  std::vector<DWORD> uins;
  const UINT count = CountOf(members);
  for (UINT i = 0; i < count; ++i)
    if (const DWORD uin = ReadDword(ArrayItem(members, i).get(), key)) uins.push_back(uin);
  return uins;
}

// No value means the list could not be read, which SearchGroups reports as an error; an empty list
// is a normal result without hits.
std::optional<std::vector<DWORD>> GroupNumbers(const ServiceSource& services) {
  const ComPtr<IGroupMgr> manager = FindService<IGroupMgr>(services);
  ComPtr<IBaseArray> list;
  if (!manager || FAILED(manager->GetGroupList(list.Put()))) return std::nullopt;
  return DwordsOf(list.get());
}

ComPtr<IGroup> GroupObject(const ServiceSource& services, DWORD group) {
  const ComPtr<IGroupMgr> manager = FindService<IGroupMgr>(services);
  ComPtr<IGroup> object;
  if (!manager || FAILED(manager->GetGroup(group, object.Put()))) return {};
  return object;
}

ComPtr<IDiscuss> DiscussObject(const ServiceSource& services, DWORD discussion) {
  const ComPtr<IDiscussMgr> manager = FindService<IDiscussMgr>(services);
  ComPtr<IDiscuss> object;
  if (!manager || FAILED(manager->GetDiscuss(discussion, object.Put()))) return {};
  return object;
}

}  // namespace

SearchSources ServiceSearchSources(const ServiceSource& services) {
  SearchSources sources;
  // Each function captures its own copy of the service source, so it stays usable after the
  // argument is gone.
  sources.buddies = [services] {
    // The set makes the candidates unique and puts them in ascending order.
    std::set<DWORD> buddies;
    (void)ContactUtil::GetBuddyList(services, buddies);
    return std::vector<DWORD>(buddies.begin(), buddies.end());
  };
  sources.isBuddy = [services](DWORD uin) { return ContactUtil::IsBuddy(services, uin); };
  sources.name = [services](DWORD uin) { return InfoText(services, uin, u"strName", false); };
  sources.remark = [services](DWORD uin) { return InfoText(services, uin, u"strRemark", true); };
  sources.groups = [services] { return GroupNumbers(services); };
  sources.groupName = [services](DWORD group) {
    const ComPtr<IGroup> object = GroupObject(services, group);
    ComPtr<IBaseData> info;
    if (!object || FAILED(object->GetInfo(info.Put()))) return QString();
    return ReadStr(info.get(), u"strGroupName");
  };
  sources.groupMembers = [services](DWORD group) -> std::optional<std::vector<DWORD>> {
    const ComPtr<IGroup> object = GroupObject(services, group);
    ComPtr<IBaseArray> members;
    if (!object || FAILED(object->GetMemberList(members.Put()))) return std::nullopt;
    return MemberUins(members.get(), u"dwUin");
  };
  sources.discussions = [services]() -> std::optional<std::vector<DWORD>> {
    const ComPtr<IDiscussMgr> manager = FindService<IDiscussMgr>(services);
    ComPtr<IBaseArray> list;
    if (!manager || FAILED(manager->GetDiscussList(list.Put()))) return std::nullopt;
    return DwordsOf(list.get());
  };
  sources.discussName = [services](DWORD discussion) {
    const ComPtr<IDiscuss> object = DiscussObject(services, discussion);
    ComPtr<IBaseData> data;
    if (!object || FAILED(object->GetData(data.Put()))) return QString();
    return ReadStr(data.get(), u"strDiscussName");
  };
  sources.discussMembers = [services](DWORD discussion) -> std::optional<std::vector<DWORD>> {
    const ComPtr<IDiscuss> object = DiscussObject(services, discussion);
    ComPtr<IBaseArray> members;
    if (!object || FAILED(object->GetMemberList(members.Put()))) return std::nullopt;
    // Discussion members carry their Uin under another key than group members.
    return MemberUins(members.get(), u"dwMemUin");
  };
  sources.selfUin = [services] { return ContactUtil::GetSelfUin(services); };
  return sources;
}

// Returns a set of bits, one for each kind of character present: "a1" gives letter and digit.
// Capitals would count as other, so Prepare lowers the text first.
int ClassifyQuery(const QString& query, QStringList* chinese) {
  int classes = 0;
  for (const QChar c : query) {
    const QByteArray gbk = port::ToCp936(QString(c));
    // A character with no code page 936 form adds no class. If the whole query is like that the
    // result is 0, and the searches end without hits.
    if (gbk.isEmpty()) continue;
    const auto first = static_cast<unsigned char>(gbk[0]);
    // Any double-byte character lands here, full-width punctuation included.
    if (gbk.size() > 1 && IsLeadByte(first)) {
      classes |= QueryClass::kChinese;
      if (chinese) chinese->append(QString(c));
    } else if (first >= '0' && first <= '9') {
      classes |= QueryClass::kDigit;
    } else if (first >= 'a' && first <= 'z') {
      classes |= QueryClass::kLetter;
    } else {
      classes |= QueryClass::kOther;
    }
  }
  return classes;
}

QString PinyinOf(const QString& text) {
  return port::FromCp936(StrUtil::GbkToPinyin(port::ToCp936(text), StrUtil::kPinyinWholeSyllables));
}

// Position and length count characters of the text, in pinyin mode too. The literal mode lowers
// only the text, so the pattern must come in lower case.
TextMatch MatchText(const QString& text, const QString& pattern, bool pinyin, const QStringList& chinese) {
  TextMatch match;
  if (text.isEmpty() || pattern.isEmpty()) return match;
  if (!pinyin) {
    const qsizetype at = text.toLower().indexOf(pattern);
    if (at >= 0) match = {true, int(at), int(pattern.size())};
    return match;
  }
  // Chinese characters in the query must appear as such in the text, in any order. Otherwise a
  // different character with the same sound would pass.
  for (const QString& character : chinese)
    if (!text.contains(character)) return match;
  const QByteArray bytePattern = port::ToCp936(pattern);
  if (bytePattern.isEmpty()) return match;
  QByteArray collected;
  int start = -1;
  // Goes through the text one character at a time. With syllables "zhang" and "san", the pattern
  // "zh" matches the first at once, giving position 0, length 1. For "zhangs", "zhang" only starts
  // a run; after "san" the run "zhangsan" contains the pattern, giving position 0, length 2.
  for (int j = 0; j < text.size(); ++j) {
    const QByteArray syllable = StrUtil::GbkToPinyin(port::ToCp936(QString(text[j])), StrUtil::kPinyinWholeSyllables);
    // A character without a syllable adds nothing to the run, but still counts in the length when
    // it lies inside the match.
    if (syllable.isEmpty()) continue;
    if (syllable.startsWith(bytePattern)) return {true, j, 1};
    if (start < 0) {
      // A run can begin only at a syllable that occurs in the pattern; earlier characters are
      // passed over.
      if (!bytePattern.contains(syllable)) continue;
      start = j;
    }
    collected.append(syllable);
    if (collected.contains(bytePattern)) return {true, start, j - start + 1};
  }
  return match;
}

CContactSearcher::CContactSearcher(ServiceSource services) : m_sources(ServiceSearchSources(services)) {}

CContactSearcher::Query CContactSearcher::Prepare(BSTR text) const {
  Query query;
  query.text = ToQString(text).toLower();
  query.classes = ClassifyQuery(query.text, &query.chinese);
  // The pinyin form is needed only when Chinese is mixed with something else; Match does not use
  // it for other queries.
  if ((query.classes & QueryClass::kChinese) && query.classes != QueryClass::kChinese)
    query.pinyin = PinyinOf(query.text);
  return query;
}

// Chooses the comparison by what was typed. Chinese alone, or digits and signs without letters,
// compare literally; letters compare by pinyin, so "a1" does too.
TextMatch CContactSearcher::Match(const Query& query, const QString& text) const {
  const int classes = query.classes;
  if (classes == QueryClass::kChinese) return MatchText(text, query.text, false, query.chinese);
  if (classes & QueryClass::kChinese) {
    // A mixed query is tried as typed first and then in its pinyin form; both tries demand the
    // typed Chinese characters.
    const TextMatch direct = MatchText(text, query.text, true, query.chinese);
    return direct.found ? direct : MatchText(text, query.pinyin, true, query.chinese);
  }
  if (classes & QueryClass::kLetter) return MatchText(text, query.text, true, query.chinese);
  return MatchText(text, query.text, false, query.chinese);
}

// Null means no usable entry, and the search must start from the full list. The flag separates a
// finished answer from hits that only serve as candidates.
ComPtr<IBaseArray> CContactSearcher::Lookup(const std::vector<CacheEntry>& cache, const QString& query, bool* exact) {
  *exact = false;
  for (const CacheEntry& entry : cache) {
    if (entry.query == query && entry.hits) {
      *exact = true;
      return entry.hits;
    }
  }
  // Newest first, which favours the narrowest step while a word is being typed: after "li" and
  // "lin", the query "ling" starts from the hits of "lin". This rests on a longer query matching
  // no more than the shorter one inside it.
  for (auto it = cache.rbegin(); it != cache.rend(); ++it)
    if (query.contains(it->query)) return it->hits;
  return {};
}

HRESULT CContactSearcher::SearchContacts(BSTR text, IBaseArray** hits) {
  if (!text || !*text || !hits) return E_INVALIDARG;
  const Query query = Prepare(text);
  bool exact = false;
  const ComPtr<IBaseArray> cached = Lookup(m_buddyCache, query.text, &exact);
  // The temporary pointer takes its own reference and hands it to the caller, so the cache keeps
  // its entry.
  if (exact) {
    *hits = ComPtr<IBaseArray>(cached).Detach();
    return S_OK;
  }
  const std::vector<DWORD> candidates = cached ? NumbersOfHits(cached.get(), u"dwUin") : m_sources.buddies();
  // Success without hits: *hits stays as the caller passed it and nothing is cached.
  if (candidates.empty() || query.classes == 0) return S_OK;
  ComPtr<IBaseArray> result = NewArray();
  if (!result) return E_FAIL;
  for (DWORD uin : candidates) {
    // Candidates may come from an older search, and someone in it may have stopped being a buddy
    // since.
    if (!m_sources.isBuddy(uin)) continue;
    const QString name = m_sources.name(uin);
    const QString remark = m_sources.remark(uin);
    // The remark is tried only when the name fails, so a contact gives at most one hit.
    if (const TextMatch match = Match(query, name); match.found)
      AddPersonHit(result.get(), uin, name, name, kNameHit, match);
    else if (const TextMatch byRemark = Match(query, remark); byRemark.found)
      AddPersonHit(result.get(), uin, name, remark, kRemarkHit, byRemark);
  }
  // A result without hits is cached as well; a longer query containing this one then has no
  // candidates and ends at once.
  m_buddyCache.push_back({query.text, result});
  *hits = result.Detach();
  return S_OK;
}

HRESULT CContactSearcher::SearchGroups(BSTR text, IBaseArray** hits) {
  if (!text || !*text || !hits) return E_INVALIDARG;
  const Query query = Prepare(text);
  bool exact = false;
  const ComPtr<IBaseArray> cached = Lookup(m_groupCache, query.text, &exact);
  if (exact) {
    *hits = ComPtr<IBaseArray>(cached).Detach();
    return S_OK;
  }
  std::vector<DWORD> candidates;
  if (cached) {
    candidates = NumbersOfHits(cached.get(), u"dwGroupId");
  } else {
    const std::optional<std::vector<DWORD>> groups = m_sources.groups();
    // Reached only without a usable cache entry, so a search that narrows earlier hits doesn't
    // need the group list.
    if (!groups) return E_FAIL;
    candidates = *groups;
  }
  if (candidates.empty() || query.classes == 0) return S_OK;
  ComPtr<IBaseArray> result = NewArray();
  if (!result) return E_FAIL;
  for (DWORD group : candidates) {
    const QString name = m_sources.groupName(group);
    if (const TextMatch match = Match(query, name); match.found)
      AddNumberHit(result.get(), u"dwGroupId", group, kGroupHit, name, match);
  }
  m_groupCache.push_back({query.text, result});
  *hits = result.Detach();
  return S_OK;
}

HRESULT CContactSearcher::SearchDiscussions(BSTR text, IBaseArray** hits) {
  if (!text || !*text || !hits) return E_INVALIDARG;
  const Query query = Prepare(text);
  const std::optional<std::vector<DWORD>> discussions = m_sources.discussions();
  // An unreadable list gives E_INVALIDARG here, where the group and member searches give E_FAIL.
  if (!discussions) return E_INVALIDARG;
  if (discussions->empty() || query.classes == 0) return S_OK;
  ComPtr<IBaseArray> result = NewArray();
  if (!result) return E_FAIL;
  for (DWORD discussion : *discussions) {
    const QString name = m_sources.discussName(discussion);
    if (const TextMatch match = Match(query, name); match.found)
      AddNumberHit(result.get(), u"dwDiscussId", discussion, kDiscussionHit, name, match);
  }
  *hits = result.Detach();
  return S_OK;
}

HRESULT CContactSearcher::SearchMembers(DWORD number, BSTR text, IBaseArray** hits, BOOL isGroup) {
  if (!text || !*text || !hits) return E_INVALIDARG;
  const Query query = Prepare(text);
  // Reduced to a bool so that every non-zero value gives the same cache key.
  const bool group = isGroup != 0;
  // Hits of this group or discussion only: an exact repeat, else the newest narrower query.
  ComPtr<IBaseArray> cached;
  for (const auto& [key, entry] : m_memberCache) {
    if (key == MemberKey{group, number, query.text} && entry) {
      *hits = ComPtr<IBaseArray>(entry).Detach();
      return S_OK;
    }
  }
  // The kind and the number must agree as well as the text, or people of another group would
  // become candidates.
  for (auto it = m_memberCache.rbegin(); it != m_memberCache.rend() && !cached; ++it)
    if (std::get<0>(it->first) == group && std::get<1>(it->first) == number &&
        query.text.contains(std::get<2>(it->first)))
      cached = it->second;
  std::vector<DWORD> candidates;
  if (cached) {
    candidates = NumbersOfHits(cached.get(), u"dwUin");
  } else {
    const std::optional<std::vector<DWORD>> members =
        group ? m_sources.groupMembers(number) : m_sources.discussMembers(number);
    if (!members) return E_FAIL;
    // The own Uin and 0 are dropped only when the full list is read; cached hits no longer contain
    // them.
    const DWORD self = m_sources.selfUin();
    for (DWORD uin : *members)
      if (uin != self && uin != 0) candidates.push_back(uin);
  }
  if (candidates.empty() || query.classes == 0) return S_OK;
  ComPtr<IBaseArray> result = NewArray();
  if (!result) return E_FAIL;
  for (DWORD uin : candidates) {
    // Members are matched by name alone; remarks play no part here.
    const QString name = m_sources.name(uin);
    if (const TextMatch match = Match(query, name); match.found)
      AddPersonHit(result.get(), uin, name, name, kNameHit, match);
  }
  // The key includes the kind, so a group and a discussion with the same number stay apart.
  m_memberCache.emplace_back(MemberKey{group, number, query.text}, result);
  *hits = result.Detach();
  return S_OK;
}

// Until this is called, repeating a query returns the stored hits, even if names or members have
// changed in between.
HRESULT CContactSearcher::ClearSearchCache() {
  m_buddyCache.clear();
  m_groupCache.clear();
  m_memberCache.clear();
  return S_OK;
}

}  // namespace presence

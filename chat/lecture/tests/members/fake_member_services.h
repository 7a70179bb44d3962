// The member list's services as tests set and watch them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "members/member_services.h"
#include "shared/base_data.h"

namespace members_testing {

// Holds the member list's services in plain containers that a test fills beforehand and reads
// afterwards. Queries answer from those fields, while requests such as opening a session or
// searching are appended to vectors. Sinks and contexts are kept in ComPtr, so a test can answer a
// search or report a status after the call has returned. Turning settings off makes the shield
// calls answer none or false, which differs from an empty shield list.
class FakeMemberServices final : public talkpane::members::MemberServices {
 public:
  struct Opened {
    DWORD key;
    LONG type;
    ComPtr<IBaseData> context;
  };

  DWORD self = 10000;
  std::map<DWORD, WORD> statuses;  // unlisted: offline
  std::map<DWORD, QString> names;  // unlisted: empty
  std::set<DWORD> buddies;
  std::set<DWORD> groups;
  // Keyed by user alone, so a user has the same roles in every group listed in groups.
  std::map<DWORD, talkpane::members::MemberRoles> roles;
  std::map<DWORD, std::vector<DWORD>> discussions;
  int memberInfoRefreshes = 0;
  bool settings = true;  // false: no shield lists at all
  std::map<DWORD, std::vector<DWORD>> shieldLists;
  std::vector<Opened> opened;
  std::vector<DWORD> infoShown;
  bool confirmAnswer = true;
  std::vector<QString> searches;
  ComPtr<IKeyedCallbackSink> searchReply;
  std::vector<ComPtr<IBaseData>> added;
  ComPtr<IContactIMStatusEvt> watched;

  DWORD SelfUin() override { return self; }
  WORD Status(DWORD uin) override {
    const auto found = statuses.find(uin);
    return found == statuses.end() ? 0 : found->second;
  }
  QString Name(DWORD uin) override {
    const auto found = names.find(uin);
    return found == names.end() ? QString() : found->second;
  }
  QString HeadFile(DWORD) override { return {}; }
  bool IsBuddy(DWORD uin) override { return buddies.contains(uin); }
  bool GroupExists(DWORD group) override { return groups.contains(group); }
  talkpane::members::MemberRoles Roles(DWORD group, DWORD uin) override {
    return groups.contains(group) && roles.contains(uin) ? roles[uin] : talkpane::members::MemberRoles{};
  }
  bool DiscussionExists(DWORD discussion) override { return discussions.contains(discussion); }
  // None means the discussion is unknown, while an existing one without members gives an empty
  // list. Only a successful query raises the refresh counter.
  std::optional<std::vector<DWORD>> DiscussionMembers(DWORD discussion) override {
    if (!discussions.contains(discussion)) return std::nullopt;
    ++memberInfoRefreshes;
    return discussions[discussion];
  }
  std::optional<bool> IsShielded(DWORD group, DWORD uin) override {
    if (!settings) return std::nullopt;
    // Indexing creates an empty list for a group not seen before, so that group answers false and
    // not none.
    const std::vector<DWORD>& list = shieldLists[group];
    return std::find(list.begin(), list.end(), uin) != list.end();
  }
  std::optional<std::vector<DWORD>> ShieldList(DWORD group) override {
    if (!settings) return std::nullopt;
    return shieldLists[group];
  }
  // Replaces the whole list instead of merging; a caller adding one user must pass the old entries
  // too.
  bool SetShieldList(DWORD group, const std::vector<DWORD>& uins) override {
    if (!settings) return false;
    shieldLists[group] = uins;
    return true;
  }
  std::optional<int> ShieldCount(DWORD group) override {
    if (!settings) return std::nullopt;
    return int(shieldLists[group].size());
  }
  void OpenSession(DWORD key, LONG type, IBaseData* context) override {
    opened.push_back({key, type, ComPtr<IBaseData>(context)});
  }
  void ShowContactInfo(DWORD uin) override { infoShown.push_back(uin); }
  bool Confirm(const QString&, const QString&, CWnd*) override { return confirmAnswer; }
  // Keeps only the latest sink, so a test with two searches must answer the first before the
  // second starts.
  HRESULT SearchUser(const QString& key, IKeyedCallbackSink* reply) override {
    searches.push_back(key);
    searchReply = ComPtr<IKeyedCallbackSink>(reply);
    return S_OK;
  }
  void AddContact(IBaseData* contact) override { added.emplace_back(contact); }
  void WatchStatus(IContactIMStatusEvt* sink) override { watched = ComPtr<IContactIMStatusEvt>(sink); }
  void UnwatchStatus(IContactIMStatusEvt* sink) override {
    // Clears only a matching sink, so a late call from an earlier watcher leaves the current one
    // in place.
    if (watched.get() == sink) watched.reset();
  }
};

}  // namespace members_testing

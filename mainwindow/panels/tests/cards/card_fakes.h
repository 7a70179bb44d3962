// Card services answered from a plain state; every action is recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cards/card_services.h"

namespace cards_test {

using namespace homedeck::cards;

// SelfUin reports this account, so a test that uses it gets the branches for the own card, and any
// other number gets those for somebody else.
inline constexpr DWORD kSelf = 10000;

// Held by shared_ptr in both the test and the fake. The fake reads it afresh on each call, so a
// field changed in mid-test shows at the card's next request.
struct CardState {
  bool infoService = true;
  std::map<DWORD, CardContact> contacts;
  std::map<DWORD, QString> remarks;
  std::map<DWORD, CardGroup> groups;
  std::map<QString, QString> texts;
  // Lies far off any card, so no card counts as hovered until a test moves the pointer.
  CPoint pointer{-1000, -1000};
  std::vector<DWORD> requested;
  std::vector<std::string> actions;  // "self info", "info 20001 1", "user page 20001", ...
  // The sinks are stored as plain pointers without a reference. They are fit for comparing
  // addresses, and for querying only while the sink is alive.
  std::vector<std::pair<QString, IUnknown*>> registered;
  std::vector<std::pair<QString, IUnknown*>> unregistered;
};

class FakeCardServices final : public CardServices {
 public:
  explicit FakeCardServices(std::shared_ptr<CardState> state) : m(std::move(state)) {}

  bool HasContactInfo() override { return m->infoService; }
  // An unknown account and a switched-off service both give nullopt here. HasContactInfo is what
  // tells the two apart.
  std::optional<CardContact> ContactInfo(DWORD uin) override {
    const auto found = m->contacts.find(uin);
    if (!m->infoService || found == m->contacts.end()) return std::nullopt;
    return found->second;
  }
  // Only notes the request. No record appears and no event is sent, so the test has to supply the
  // answer itself.
  void RequestContactInfo(DWORD uin) override { m->requested.push_back(uin); }
  // The count check keeps operator[] from inserting an empty entry for an account without a
  // remark.
  QString Remark(DWORD uin) override { return m->remarks.count(uin) ? m->remarks[uin] : QString(); }
  QString AreaFullName(DWORD city) override {
    return city ? QStringLiteral("城市") + QString::number(city) : QString();
  }
  QString HeadFile(DWORD uin, WORD index) override { return QStringLiteral("/heads/%1-%2.png").arg(uin).arg(index); }
  QString GroupHeadFile(DWORD group) override { return QStringLiteral("/groups/%1.png").arg(group); }
  DWORD SelfUin() override { return kSelf; }
  // Counts from a fixed 2026 so that results don't depend on the day of the run: 2016 gives 10,
  // 2030 gives 0, and 1800 is raised to 1910 and gives 116.
  int YearsSince(int year) override { return year > 2026 ? 0 : 2026 - std::max(year, 1910); }
  QString Text(const QString& key) override { return m->texts.count(key) ? m->texts[key] : QString(); }
  std::optional<CardGroup> Group(DWORD group) override {
    const auto found = m->groups.find(group);
    if (found == m->groups.end()) return std::nullopt;
    return found->second;
  }
  bool RegisterExtension(REFGUID point, IUnknown* sink) override {
    m->registered.emplace_back(point.ToString(), sink);
    return true;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    m->unregistered.emplace_back(point.ToString(), sink);
    return true;
  }
  void ShowSelfInfo() override { m->actions.push_back("self info"); }
  void ShowContactInfo(DWORD uin, LONG flag) override {
    m->actions.push_back("info " + std::to_string(uin) + " " + std::to_string(flag));
  }
  void ShowGroupOption(LONG page, DWORD group) override {
    m->actions.push_back("group option " + std::to_string(page) + " " + std::to_string(group));
  }
  void GotoSelfPage() override { m->actions.push_back("self page"); }
  void GotoUserPage(DWORD uin) override { m->actions.push_back("user page " + std::to_string(uin)); }
  void GotoMiniBlog(DWORD uin) override { m->actions.push_back("miniblog " + std::to_string(uin)); }
  CPoint PointerPos() override { return m->pointer; }

 private:
  std::shared_ptr<CardState> m;
};

}  // namespace cards_test

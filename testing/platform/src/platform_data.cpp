/*
 * Loads the demo platform from a JSON file and answers lookups and small changes on it.
 * `LoadPlatformData` reads the arrays one after another into a `PlatformData` and gives up at the
 * first broken account, so a caller gets the full data or none. The lookups are linear searches
 * that return pointers into the vectors, or null; a change to a vector, such as `dissolve`, can
 * leave such pointers dangling, so they are not to be held across one.
 */
#include "platform_data.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "port/codepage.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr qsizetype kMaxPasswordBytes = 32;

// A value that is no array gives an empty list, and an entry that is no number becomes 0; neither
// is reported.
std::vector<DWORD> numbers(const QJsonValue& value) {
  std::vector<DWORD> out;
  for (const QJsonValue& v : value.toArray()) out.push_back(DWORD(v.toDouble()));
  return out;
}

DWORD number(const QJsonObject& o, const QString& key) { return DWORD(o.value(key).toDouble()); }

// The first entry with the id wins, since ids of groups, discussions and gifts are not checked for
// duplicates on loading.
template <typename T>
const T* findById(const std::vector<T>& list, DWORD id) {
  const auto it = std::find_if(list.begin(), list.end(), [id](const T& item) { return item.id == id; });
  return it == list.end() ? nullptr : &*it;
}

bool contains(const std::vector<DWORD>& list, DWORD uin) {
  return std::find(list.begin(), list.end(), uin) != list.end();
}

// Gender, birthday and city, each optional; false when one is given but is none.
bool readProfile(const QJsonObject& o, Account& account) {
  const DWORD gender = number(o, u"gender"_s);
  // The narrowed copy is stored before the check, but the check uses the full number: 258 would
  // become 2 as a byte and is still refused.
  account.gender = BYTE(gender);
  account.city = number(o, u"city"_s);
  if (o.contains(u"birthday"_s)) account.birthday = QDate::fromString(o.value(u"birthday"_s).toString(), Qt::ISODate);
  return gender <= 2 && (!o.contains(u"birthday"_s) || account.birthday.isValid());
}

}  // namespace

// The cut counts bytes after the conversion, not characters: a password of 20 two-byte characters
// makes 40 bytes, of which the first 16 characters are digested.
QByteArray PasswordDigest(const QString& password) {
  return QCryptographicHash::hash(port::ToCp936(password).left(kMaxPasswordBytes), QCryptographicHash::Md5);
}

// The comparison is exact and the loaded names are trimmed and lower case, so the caller has to
// pass the name in that form.
const Account* PlatformData::byAccount(const QString& account) const {
  const auto it =
      std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.account == account; });
  return it == accounts.end() ? nullptr : &*it;
}

const Account* PlatformData::byUin(DWORD uin) const {
  const auto it = std::find_if(accounts.begin(), accounts.end(), [uin](const Account& a) { return a.uin == uin; });
  return it == accounts.end() ? nullptr : &*it;
}

// Looks only in the list of `uin`: the data file may name a buddy on one side only, and then the
// answer depends on the order of the arguments.
bool PlatformData::areBuddies(DWORD uin, DWORD other) const {
  const Account* account = byUin(uin);
  return account && contains(account->buddies, other);
}

bool PlatformData::dissolve(DWORD discussion) {
  return std::erase_if(discussions, [discussion](const Discussion& d) { return d.id == discussion; }) != 0;
}

bool PlatformData::leave(DWORD group, DWORD uin) {
  const auto found = std::find_if(groups.begin(), groups.end(), [group](const Group& g) { return g.id == group; });
  // `std::erase` removes every copy of the number, so one listed twice is gone after a single
  // call.
  return found != groups.end() && std::erase(found->members, uin) != 0;
}

bool PlatformData::befriend(DWORD uin, DWORD other) {
  const auto find = [this](DWORD wanted) {
    const auto it =
        std::find_if(accounts.begin(), accounts.end(), [wanted](const Account& a) { return a.uin == wanted; });
    return it == accounts.end() ? nullptr : &*it;
  };
  Account* first = find(uin);
  Account* second = find(other);
  if (!first || !second) return false;
  // Each side is checked on its own, so a one-sided entry is completed without doubling the other;
  // both accounts were found before either list is touched.
  if (!contains(first->buddies, other)) first->buddies.push_back(other);
  if (!contains(second->buddies, uin)) second->buddies.push_back(uin);
  return true;
}

std::vector<const Group*> PlatformData::groupsOf(DWORD uin) const {
  std::vector<const Group*> out;
  for (const Group& g : groups)
    if (contains(g.members, uin)) out.push_back(&g);
  return out;
}

std::vector<const Discussion*> PlatformData::discussionsOf(DWORD uin) const {
  std::vector<const Discussion*> out;
  for (const Discussion& d : discussions)
    if (contains(d.members, uin)) out.push_back(&d);
  return out;
}

const Group* PlatformData::group(DWORD id) const { return findById(groups, id); }

DWORD PlatformData::channelOf(const Group& group, DWORD uin) const {
  // Only ownership decides: anyone but the owner gets a type 2 channel, whether a member or not.
  const BYTE type = group.owner == uin ? 1 : 2;
  const auto it = std::find_if(channels.begin(), channels.end(), [type](const Channel& c) { return c.type == type; });
  return it == channels.end() ? 0 : it->id;
}
const Discussion* PlatformData::discussion(DWORD id) const { return findById(discussions, id); }
const Gift* PlatformData::gift(DWORD id) const { return findById(gifts, id); }

std::optional<PlatformData> LoadPlatformData(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = u"cannot read %1"_s.arg(path);
    return std::nullopt;
  }
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
  // Text that fails to parse gives a null document, which is no object either, so one check covers
  // both.
  if (!document.isObject()) {
    if (error) *error = u"%1: %2"_s.arg(path, parse.errorString());
    return std::nullopt;
  }
  const QJsonObject root = document.object();
  PlatformData data;
  for (const QJsonValue& v : root.value(u"accounts"_s).toArray()) {
    const QJsonObject o = v.toObject();
    Account a;
    a.account = o.value(u"account"_s).toString().trimmed().toLower();
    a.uin = number(o, u"uin"_s);
    a.name = o.value(u"name"_s).toString(a.account);
    a.digest = PasswordDigest(o.value(u"password"_s).toString());
    a.buddies = numbers(o.value(u"buddies"_s));
    a.face = BYTE(number(o, u"face"_s));
    if (!readProfile(o, a)) {
      if (error)
        *error = u"%1: account %2 has a gender other than 1 or 2 or a birthday not yyyy-MM-dd"_s.arg(path, a.account);
      return std::nullopt;
    }
    for (const QJsonValue& stock : o.value(u"ownStocks"_s).toArray()) {
      const QJsonObject so = stock.toObject();
      // Folder 1 is filled in only when the key is absent; a folder given as 0 stays 0.
      a.ownStocks.push_back({so.contains(u"folder"_s) ? number(so, u"folder"_s) : 1, number(so, u"market"_s),
                             so.value(u"code"_s).toString()});
    }
    // Checked before the account is added, so it is compared with the earlier ones only. Number 0
    // cannot be a user's, because a session holds 0 once it is signed out.
    if (a.account.isEmpty() || a.uin == 0 || data.byAccount(a.account) || data.byUin(a.uin)) {
      if (error) *error = u"%1: account %2 needs a unique name and number"_s.arg(path, a.account);
      return std::nullopt;
    }
    data.accounts.push_back(std::move(a));
  }
  for (const QJsonValue& v : root.value(u"stocks"_s).toArray()) {
    const QJsonObject o = v.toObject();
    data.stocks.push_back({number(o, u"index"_s), number(o, u"market"_s), o.value(u"code"_s).toString(),
                           o.value(u"name"_s).toString(), o.value(u"spell"_s).toString(), number(o, u"preClose"_s)});
  }
  for (const QJsonValue& v : root.value(u"channels"_s).toArray()) {
    const QJsonObject o = v.toObject();
    data.channels.push_back({number(o, u"id"_s), o.value(u"name"_s).toString(), BYTE(number(o, u"type"_s))});
  }
  for (const QJsonValue& v : root.value(u"groups"_s).toArray()) {
    const QJsonObject o = v.toObject();
    // The values follow the order of the fields in `Group`; the empty braces hold the place of the
    // rooms, which are added below.
    Group g{number(o, u"id"_s),
            o.value(u"name"_s).toString(),
            number(o, u"owner"_s),
            numbers(o.value(u"members"_s)),
            o.value(u"notice"_s).toString(),
            {},
            numbers(o.value(u"managers"_s))};
    for (const QJsonValue& r : o.value(u"rooms"_s).toArray())
      g.rooms.push_back({number(r.toObject(), u"id"_s), r.toObject().value(u"name"_s).toString()});
    data.groups.push_back(std::move(g));
  }
  for (const QJsonValue& v : root.value(u"discussions"_s).toArray()) {
    const QJsonObject o = v.toObject();
    data.discussions.push_back(
        {number(o, u"id"_s), o.value(u"name"_s).toString(), number(o, u"owner"_s), numbers(o.value(u"members"_s))});
  }
  for (const QJsonValue& v : root.value(u"gifts"_s).toArray()) {
    const QJsonObject o = v.toObject();
    data.gifts.push_back({number(o, u"id"_s), o.value(u"name"_s).toString(), number(o, u"price"_s)});
  }
  data.giftBalance = number(root, u"giftBalance"_s);
  return data;
}

}  // namespace platform_service

/*
 * Turns record fields into the display strings of the hover cards. The functions keep no state;
 * texts by key and the year count come through callbacks, so they run without the services.
 */
#include "cards/card_texts.h"

#include "port/wformat.h"

using namespace Qt::StringLiterals;

namespace homedeck::cards {
namespace {

constexpr int kFirstLineLength = 13;
constexpr int kExperienceFlags = 11;

// The key's text with the pronoun put in for its "%s".
QString WithPronoun(const QString& format, const QString& pronoun) {
  return port::FormatWideV(reinterpret_cast<const char16_t*>(format.utf16()),
                           reinterpret_cast<const char16_t*>(pronoun.utf16()));
}

}  // namespace

QString ContactNameText(const QString& name, DWORD uin, const QString& remark) {
  // A contact 12345 without a name but with the remark "Bob" reads "12345(Bob)".
  QString text = name.isEmpty() ? QString::number(uin) : name;
  if (!remark.isEmpty()) text += u'(' + remark + u')';
  return text;
}

QString StockAgeText(DWORD startYear, const std::function<int(int)>& yearsSince) {
  if (startYear == 0) return u"股龄："_s;
  const WORD years = WORD(yearsSince(int(startYear)));
  return u"股龄："_s + QString::number(years) + u"年"_s;
}

QString ExperienceText(DWORD flags, const TextOfKey& text) {
  QString result = u"投资经历："_s;
  for (int bit = 0; bit < kExperienceFlags; ++bit) {
    // Flags 5 (bits 0 and 2) append the texts of CONTACT_InvestExperience_0 and
    // CONTACT_InvestExperience_2; bits from 11 up are ignored.
    if (flags & (DWORD(1) << bit)) result += text(u"CONTACT_InvestExperience_"_s + QString::number(bit)) + u' ';
  }
  return result;
}

std::pair<QString, QString> SplitExperience(const QString& text) {
  // The heading takes 5 of the 13 characters, leaving 8 for flag texts. For a shorter text mid()
  // gives an empty second line.
  return {text.left(kFirstLineLength), text.mid(kFirstLineLength)};
}

std::pair<QString, QString> LinkTexts(bool self, BYTE gender, const TextOfKey& text) {
  // The own card is decided first, so its gender does not matter.
  if (self) return {text(u"GotoMySNS"_s), text(u"GotoMyBlog"_s)};
  QString pronoun;
  if (gender == 1)
    pronoun = u"他"_s;
  else if (gender == 2)
    pronoun = u"她"_s;
  else
    return {};
  return {WithPronoun(text(u"GotoFriendSNS"_s), pronoun), WithPronoun(text(u"GotoFriendBlog"_s), pronoun)};
}

QString GroupNameText(const QString& name, DWORD group) { return name + u'(' + QString::number(group) + u')'; }

}  // namespace homedeck::cards

/*
 * Makes the gift dialog's decisions from plain values, without touching a window.
 * ReadGiftNavigation extracts a pick from a page address, CheckGiftSend weighs that pick against
 * the count and the balance, and SentGiftLine formats the reply to a successful request. Numbers
 * in addresses and in the count box are both read by LeadingNumber.
 */
#include "gift/gift_rules.h"

#include <QUrl>

#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace talkpane::gift {

namespace {

constexpr int kCountBoxLength = 126;

// The leading decimal digits of the text as a number (0 without digits); saturates instead
// of wrapping.
quint64 LeadingNumber(QStringView text) {
  quint64 value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') break;
    // The cap lies far above kMaxGiftCount, so an overlong count is still refused, and it leaves
    // room for the next multiplication by ten.
    value = std::min<quint64>(value * 10 + (c.unicode() - u'0'), quint64(1) << 40);
  }
  return value;
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
  // A missing port compares as -1, so an address that spells out the default port does not match
  // one that omits it. Addresses without a host never match.
  return a.isValid() && b.isValid() && !a.host().isEmpty() &&
         a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// The text between `from` and the first `to` after it (to the end without `to`).
QStringView Between(QStringView address, QStringView from, QStringView to) {
  // For "#id=7&pri=30", the text between "#id=" and "&pri=" is "7".
  const qsizetype start = address.indexOf(from);
  if (start < 0) return {};
  const QStringView rest = address.mid(start + from.size());
  const qsizetype end = to.isEmpty() ? -1 : rest.indexOf(to);
  return end < 0 ? rest : rest.left(end);
}

}  // namespace

GiftNavigation ReadGiftNavigation(const QString& address, const QString& giftPage) {
  GiftNavigation result;
  if (giftPage.isEmpty() || !SameOrigin(QUrl(address), QUrl(giftPage))) return result;
  const bool named = address.contains(u"#id="_s) && address.contains(u"&pri="_s);
  // Tested before the single click, whose pattern a double click's address can also match. Without
  // an id and a price it still asks to send, and the page's earlier pick then stays in force.
  if (address.contains(u"&type=double"_s)) {
    if (named) {
      result.giftId = DWORD(LeadingNumber(Between(address, u"#id=", u"&pri=")));
      result.price = DWORD(LeadingNumber(Between(address, u"&pri=", u"&type=")));
    }
    result.cancel = true;
    result.send = true;
    return result;
  }
  if (!address.contains(giftPage + u"/gift#id="_s)) return result;
  if (named) {
    result.giftId = DWORD(LeadingNumber(Between(address, u"#id=", u"&pri=")));
    result.price = DWORD(LeadingNumber(Between(address, u"&pri=", {})));
  }
  result.cancel = true;
  return result;
}

QString KeepCountDigits(const QString& typed) {
  const QStringView text = QStringView(typed).left(kCountBoxLength);
  qsizetype digits = 0;
  while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
  if (digits > 0 && text[0] == u'0') return {};
  return text.left(digits).toString();
}

GiftSendCheck CheckGiftSend(bool receiverChosen, const QString& countText, DWORD giftId, DWORD price, DWORD balance) {
  if (!receiverChosen) return {u"提示：请选择一个送礼对象"_s};
  const quint64 count = LeadingNumber(countText);
  // The upper bound makes the narrowing to WORD at the end lossless.
  if (count == 0 || count > kMaxGiftCount) return {u"提示：礼物数量非法，请重试"_s};
  if (price == kNoGift || giftId == kNoGift) return {u"提示：请选择一个礼物"_s};
  // Multiplied in 64 bits, so the largest count and price cannot wrap. With a balance of 100 and a
  // price of 30, 4 gifts cost 120 and the tip offers 100 / 30 = 3.
  if (count * quint64(price) > balance)
    return {u"提示：余额不足，您最多只能送%1个礼物，请充值"_s.arg(price ? balance / price : 0)};
  return {QString(), WORD(count)};
}

QString SentGiftLine(IBaseData* reply) {
  // The zeros are what the line shows when there is no reply object.
  DWORD group = 0, room = 0, gift = 0, to = 0;
  WORD count = 0;
  if (reply) {
    (void)reply->GetDword(u"dwGroupId", &group);
    (void)reply->GetDword(u"dwRoomId", &room);
    (void)reply->GetDword(u"dwGiftId", &gift);
    (void)reply->GetWord(u"wGiftCount", &count);
    (void)reply->GetDword(u"dwToUin", &to);
  }
  return u"dwGroupId=%1#dwRoomId=%2#dwGiftId=%3#nGiftNumber=%4#dwSendtoId=%5#"_s.arg(group)
      .arg(room)
      .arg(gift)
      .arg(count)
      .arg(to);
}

}  // namespace talkpane::gift

// Web entry addresses: the query in the callers' order, percent-encoded values, the client
// key over the type and the first "uin=", refused types and bases, and the http(s)-only opener.
#include <gtest/gtest.h>

#include <QUrl>

#include "kernel/web/web_entry.h"
#include "shared/base_data.h"
#include "web_entry_service.h"
#include "web_entry_url.h"

using namespace Qt::StringLiterals;

namespace {

// The fields are set in the order given, and the expected queries rely on that order.
ComPtr<IBaseData> Record(std::initializer_list<std::pair<const char16_t*, QString>> values) {
  ComPtr<IBaseData> record;
  EXPECT_TRUE(BaseData::CreateData(record.Put()));
  for (const auto& [name, value] : values) record->SetStr(name, BaseData::Wide(value));
  return record;
}

// The control bytes check that the key is made from the raw ticket bytes and not from readable
// text alone.
const QByteArray kTicket = QByteArray("\x01\x02\x03", 3) + "ticket";

TEST(WebEntryUrl, QueriesAndClientKeysOfThePages) {
  // The key part is the type plus the first "uin=" found anywhere, even inside another name:
  // "touin=20002&uin=10001" yields "uin=20002". The value of "ThePartParam" goes in unescaped and
  // without its name, and fields with an empty name or value are dropped.
  const struct {
    QString type;
    ComPtr<IBaseData> params;
    QString query;
    QString keyPart;
    QString key;  // MD5 of the ticket bytes and the part in code page 936, computed apart
  } cases[] = {
      {u"1"_s, Record({{u"uin", u"10001"_s}}), u"type=1&uin=10001"_s, u"type=1&uin=10001"_s,
       u"e2e3313ce329160b6596f527bd88ca0c"_s},
      {u"105002"_s, Record({{u"touin", u"20002"_s}, {u"uin", u"10001"_s}}), u"type=105002&touin=20002&uin=10001"_s,
       u"type=105002&uin=20002"_s, u"9cf22e0b4e2e7da177bb263e65ffd048"_s},
      {u"1"_s, Record({{u"uin", u"\u4E2D"_s}}), u"type=1&uin=%E4%B8%AD"_s, u"type=1&uin=%E4%B8%AD"_s, {}},
      {u"106003"_s,
       Record({{u"sindex", u"7"_s}, {u"uin", u"10001"_s}}),
       u"type=106003&sindex=7&uin=10001"_s,
       u"type=106003&uin=10001"_s,
       {}},
      {u"100005"_s,
       Record({{u"ThePartParam", u"account=a%26b"_s}, {u"", u"x"_s}, {u"empty", u""_s}}),
       u"type=100005&account=a%26b"_s,
       {},
       {}},
  };
  for (const auto& c : cases) {
    const QString query = web_entry::BuildQuery(c.type, c.params.get());
    EXPECT_EQ(query, c.query);
    // A default QString is null, which marks a row that has no key part or key to compare.
    if (c.keyPart.isNull()) continue;
    EXPECT_EQ(web_entry::ClientKeyPart(query), c.keyPart);
    if (!c.key.isNull()) {
      EXPECT_EQ(web_entry::MakeClientKey(kTicket, c.keyPart), c.key);
    }
  }
  // A character outside ASCII makes the result depend on the code page, which the digit-only rows
  // can't show.
  EXPECT_EQ(web_entry::MakeClientKey(kTicket, u"type=1&uin=\u4E2D"_s), u"67e2a7eee1086dd01856c8da61a56e06"_s);
  // Without a ticket there is no key, not a hash of the part alone.
  EXPECT_TRUE(web_entry::MakeClientKey({}, u"type=1&uin=1"_s).isEmpty());
}

TEST(WebEntryUrl, AValueHoldingAnAmpersandAddsNoParameter) {
  auto service = web_entry::CIWebEntryService::Make();
  ASSERT_TRUE(service->SetBaseUrl(u"http://web.example/entry.php"_s));
  // The value looks like three parameters, one of them a second uin. Encoding has to keep it as
  // one.
  auto params = Record({{u"uin", u"10001"_s}, {u"tourl", u"http://a.example/?x=1&uin=666&clinetkey=0"_s}});
  BStr url;
  ASSERT_EQ(service->GetEntryUrl(BStr(u"108008").get(), params.get(), url.Put()), S_OK);
  const QUrl parsed(url.ToQString());
  // Fully encoded, so that an escaped "&" can't be shown as a plain one and upset the split below.
  EXPECT_EQ(parsed.query(QUrl::FullyEncoded),
            u"type=108008&uin=10001&tourl=http%3A%2F%2Fa.example%2F%3Fx%3D1%26uin%3D666%26clinetkey%3D0"_s);
  const QStringList pairs = parsed.query(QUrl::FullyEncoded).split(u'&');
  EXPECT_EQ(pairs.size(), 3);
}

TEST(WebEntryUrl, RefusedTypesAndBases) {
  auto service = web_entry::CIWebEntryService::Make();
  // A base must be an http or https address without a query or fragment, since GetEntryUrl adds
  // its own "?".
  for (const QString& base : {u"http://web.example/e.php?a=1"_s, u"ftp://web.example/e"_s, u""_s,
                              u"http://web.example/e#top"_s, u"file:///etc/passwd"_s})
    EXPECT_FALSE(service->SetBaseUrl(base)) << base.toStdString();

  auto params = Record({{u"uin", u"10001"_s}});
  // The refused bases above must not have been stored, so the first GetEntryUrl call still fails.
  BStr url;
  // No base yet: no address.
  EXPECT_EQ(service->GetEntryUrl(BStr(u"1").get(), params.get(), url.Put()), E_FAIL);
  ASSERT_TRUE(service->SetBaseUrl(u"https://web.example/e.php"_s));
  // A type needs leading digits that are not all zero: "000x" fails just as "0" does, and "abc"
  // has none.
  for (const char16_t* type : {u"0", u"abc", u"", u"000x"})
    EXPECT_EQ(service->GetEntryUrl(BStr(type).get(), params.get(), url.Put()), E_FAIL)
        << QString::fromUtf16(type).toStdString();
  // Null arguments are told apart from a bad type: E_INVALIDARG here, E_FAIL above.
  EXPECT_EQ(service->GetEntryUrl(nullptr, params.get(), url.Put()), E_INVALIDARG);
  EXPECT_EQ(service->GetEntryUrl(BStr(u"1").get(), params.get(), nullptr), E_INVALIDARG);
  // Leading digits that are not all zeros: the type goes in as it stands.
  ASSERT_EQ(service->GetEntryUrl(BStr(u"012ab").get(), params.get(), url.Put()), S_OK);
  EXPECT_EQ(url.ToQString(), u"https://web.example/e.php?type=012ab&uin=10001"_s);
}

// Kept outside the test because the recording function has no object to store it in; the test
// empties it before use.
QList<QUrl> g_openedUrls;
bool RecordOpenedUrl(const QUrl& url) {
  g_openedUrls.push_back(url);
  return true;
}

TEST(WebEntryUrl, OnlyWebAddressesAreOpened) {
  // Takes the place of the real opener, so the test starts no browser.
  Util::Web::SetUrlOpener(RecordOpenedUrl);
  g_openedUrls.clear();
  EXPECT_EQ(Util::Web::GotoUrl(u"https://web.example/a"_s), S_OK);
  EXPECT_EQ(Util::Web::GotoUrl(u"file:///etc/passwd"_s), E_FAIL);
  EXPECT_EQ(Util::Web::GotoUrl(u"javascript:alert(1)"_s), E_FAIL);
  // A path without a scheme is refused too, not opened as a local file.
  EXPECT_EQ(Util::Web::GotoUrl(u"/usr/bin/xterm"_s), E_FAIL);
  // Resets the opener before the ASSERT below, which leaves the test at once when it fails and
  // would skip a later reset.
  Util::Web::SetUrlOpener(nullptr);
  ASSERT_EQ(g_openedUrls.size(), 1);
  EXPECT_EQ(g_openedUrls[0].toString(), u"https://web.example/a"_s);
}

}  // namespace

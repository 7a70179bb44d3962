// The record page of the abuse report: which records it shows and the navigations it takes.
#include <gtest/gtest.h>

#include "lookkit/record_markup.h"
#include "report/report_page.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;

namespace {

constexpr DWORD kReported = 20002;
constexpr DWORD kSomeoneElse = 30003;

TEST(ReportPage, TheNewestTenOfTheReportedSenderOnly) {
  // Ids 1..50: odd ones by the reported person, even ones by someone else.
  std::vector<LONG> ids;
  for (LONG id = 1; id <= 50; ++id) ids.push_back(id);
  const auto read = [](LONG id) -> std::optional<ReportRecord> {
    ReportRecord record;
    record.sender = id % 2 ? kReported : kSomeoneElse;
    record.showName = u"<b>Peer</b>"_s;
    record.time = 1772600000 + DWORD(id);
    record.markup = u"m%1"_s.arg(id);
    record.text = u"t%1"_s.arg(id);
    return record;
  };
  const ReportPage page = BuildReportPage(ids, kReported, read);
  std::vector<LONG> taken;
  for (const auto& [id, text] : page.evidence) taken.push_back(id);
  EXPECT_EQ(taken, (std::vector<LONG>{31, 33, 35, 37, 39, 41, 43, 45, 47, 49}));
  EXPECT_LT(page.body.indexOf(u"m49"_s), page.body.indexOf(u"m31"_s)) << "the newest comes first";
  EXPECT_FALSE(page.body.contains(u"m50"_s));
  // The show name is text on the page, and the evidence names the sender and the message.
  EXPECT_FALSE(page.body.contains(u"<b>Peer"_s));
  EXPECT_TRUE(page.body.contains(u"&lt;b&gt;Peer&lt;/b&gt;(20002)"_s));
  EXPECT_TRUE(page.evidence.at(49).startsWith(u"<b>Peer</b>(20002) "_s));
  EXPECT_TRUE(page.evidence.at(49).endsWith(u"\r\n     t49\r\n"_s));
}

TEST(ReportPage, UnreadableRecordsAndAnEmptyHistoryGiveAnEmptyPage) {
  const auto none = [](LONG) -> std::optional<ReportRecord> { return std::nullopt; };
  EXPECT_TRUE(BuildReportPage({1, 2, 3}, kReported, none).body.isEmpty());
  EXPECT_TRUE(BuildReportPage({}, kReported, none).evidence.empty());
}

TEST(ReportPage, RecordAnchorsAreHandledAndOnlyADoubleClickTakesOne) {
  const struct {
    QString url;
    bool cancel;
    std::optional<LONG> taken;
  } cases[] = {
      {RecordAnchor(u"dclick"_s, 42), true, 42},
      {RecordAnchor(u"cg"_s, 42), true, std::nullopt},
      {RecordAnchor(u"rclick"_s, 42), true, std::nullopt},
      {QString::fromUtf16(lookkit::records::kClickPrefix) + u"dclick"_s, true, std::nullopt},
      {RecordAnchor(u"dclick"_s, 0).replace(u"=0"_s, u"=x"_s), true, std::nullopt},
      // 2^32 + 42 would wrap to record 42 in a 32-bit id: it takes nothing.
      {RecordAnchor(u"dclick"_s, 0).replace(u"=0"_s, u"=4294967338"_s), true, std::nullopt},
      {u"http://www.example.com/?optype=dclick&recordid=42"_s, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    const ReportNavigation navigation = ReadReportNavigation(c.url);
    EXPECT_EQ(navigation.cancel, c.cancel);
    EXPECT_EQ(navigation.taken, c.taken);
  }
}

}  // namespace

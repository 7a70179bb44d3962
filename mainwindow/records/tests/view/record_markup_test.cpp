// The record page's markup: paging ranges, link targets, font styles and highlighted texts,
// with stored texts that look like markup staying text.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "history_fixture.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "port/bstr.h"
#include "storage/file_view.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;

namespace {

// Pages are counted back from the end: with 120 records at 50 a page, page 2 starts at 120 - 2 *
// 50 = 20, and page 1 would start at -30, so it is cut to 0 and holds 20. Pages past the last
// become the last, and no records give page 0. A requested page 0 is not raised to 1, so callers
// count from 1.
TEST(RecordMarkup, PagesHoldTheLastRecordsAndTheRemainderComesFirst) {
  struct Case {
    int total, page, perPage;
    int shownPage, start, count;
  };
  const Case cases[] = {
      {120, 1, 50, 1, 0, 20},   {120, 2, 50, 2, 20, 50}, {120, 3, 50, 3, 70, 50}, {120, 999, 50, 3, 70, 50},
      {100, 1, 50, 1, 0, 50},   {100, 2, 50, 2, 50, 50}, {30, 5, 50, 1, 0, 30},   {0, 1, 50, 0, 0, 0},
      {120, 0, 50, 0, -80, 50}, {130, 1, 60, 1, 0, 10},  {130, 2, 60, 2, 10, 60}, {130, 3, 60, 3, 70, 60},
  };
  for (const Case& c : cases) {
    const PageRange range = PageRangeOf(c.total, c.page, c.perPage);
    EXPECT_EQ(range.page, c.shownPage) << c.total << " page " << c.page;
    EXPECT_EQ(range.start, c.start) << c.total << " page " << c.page;
    EXPECT_EQ(range.count, c.count) << c.total << " page " << c.page;
  }
  // A started page counts as a whole one, and an empty list has no pages.
  EXPECT_EQ(PageCount(120, 50), 3);
  EXPECT_EQ(PageCount(0, 50), 0);
}

TEST(RecordMarkup, LinkTargetsAreTheFoundAddressPercentEncoded) {
  const std::pair<QString, QString> cases[] = {
      {u"see www.a.com/x now"_s, u"http://www.a.com/x"_s},
      {u"go http://h.example/p?q=1&r=2 ok"_s, u"http://h.example/p?q=1&r=2"_s},
      {u"ftp://f.example/file"_s, u"ftp://f.example/file"_s},
      {u"x http://h.example/\"><script>"_s, u"http://h.example/%22%3E%3Cscript%3E"_s},
      {u"javascript:alert(1) www.a.com"_s, u"http://www.a.com"_s},
      {u"javascript:alert(1)"_s, QString()},
      {u"plain words"_s, QString()},
  };
  for (const auto& [text, target] : cases) EXPECT_EQ(LinkTarget(text), target) << text.toStdString();
}

TEST(RecordMarkup, LinksShowTheWholeTextEscaped) {
  // The link wraps the whole text, including the words before the address, and not the address
  // alone.
  EXPECT_EQ(TextMarkup(u"a<b> www.x.cn"_s, {}),
            u"<a href=\"http://www.x.cn\" target=\"_blank\">a&lt;b&gt; www.x.cn</a>"_s);
  EXPECT_EQ(TextMarkup(u"<img src=x onerror=alert(1)>"_s, {}), u"&lt;img src=x onerror=alert(1)&gt;"_s);
}

TEST(RecordMarkup, TheKeywordIsHighlightedAfterEscaping) {
  const QString light = u"<span class=\"text_light\">%1</span>"_s;
  // Matching respects case, so "tom" in the middle stays plain.
  EXPECT_EQ(TextMarkup(u"Tom & tom, Tom"_s, u"Tom"_s), light.arg(u"Tom"_s) + u" &amp; tom, "_s + light.arg(u"Tom"_s));
  // A keyword that is part of an entity's name leaves the entity whole.
  EXPECT_EQ(TextMarkup(u"a&b amp"_s, u"amp"_s), u"a&amp;b "_s + light.arg(u"amp"_s));
  // The keyword is escaped like the text: "<" is found as "&lt;" and the entity is wrapped whole.
  EXPECT_EQ(TextMarkup(u"x<y"_s, u"<"_s), u"x"_s + light.arg(u"&lt;"_s) + u"y"_s);
}

TEST(RecordMarkup, StylesCarryNumbersAndACleanedFamily) {
  // The lowest byte of the colour is red: 0x00302010 gives 0x10, 0x20, 0x30, or 16, 32, 48. Style
  // bit 1 is bold and bit 4 underline.
  EXPECT_EQ(FontStyle(0x00302010, 1 | 4, u"宋体"_s, 10),
            u"style=\"color:rgb(16, 32, 48);font-family:'宋体';font-weight:bold;text-decoration:underline; "
            u"font-size:10pt; line-height:14pt;\""_s);
  const QString hostile = FontStyle(0, 0, u"Arial'; x:\"<b>%1"_s, 9);
  // Quotes, semicolon, colon, angle brackets and percent sign are removed from the family, while
  // letters, digits and the space stay.
  EXPECT_TRUE(hostile.contains(u"font-family:'Arial xb1';"_s)) << hostile.toStdString();
  // The two quotes left are the attribute's own, so the family cannot end it early.
  EXPECT_EQ(hostile.count(u'"'), 2);
}

TEST(RecordMarkup, RecordLinesEscapeTheirTextsAndCarryTheRecordAnchor) {
  // The name is escaped here, but the last field goes in as it stands: it is markup already, and
  // the caller has to have escaped the stored text in it.
  const QString line = RecordFragment({7, true, u"<b>me</b>"_s, u" 12:00:00"_s, u"style=\"\""_s, u"<i>kept</i>"_s});
  EXPECT_TRUE(line.startsWith(u"<li class=\"host\">"_s));
  EXPECT_TRUE(line.contains(QString::fromUtf16(kClickPrefix) + u"click&recordid=7\""_s));
  EXPECT_TRUE(line.contains(u"<span>&lt;b&gt;me&lt;/b&gt;</span>"_s));
  EXPECT_TRUE(line.contains(u"<div class=\"content\" style=\"\"><i>kept</i></div>"_s));
  EXPECT_TRUE(RecordFragment({8, false, {}, {}, {}, {}}).startsWith(u"<li class=\"others\">"_s));
  EXPECT_EQ(SectionStart(u"a<b"_s), u"<div class=\"records\"><ul><h2>a&lt;b</h2>\r\n"_s);
}

// Stored pictures are named by aliased paths, as the chat windows save them; the page shows the
// file the alias stands for, and nothing for a picture that is not there.
class RecordPictures : public ::testing::Test, public records_test::HistoryFixture {};

TEST_F(RecordPictures, PicturesNamedByAliasedPathsShowTheirFiles) {
  // These pictures need the core but no database, so openHistory is not called.
  ASSERT_TRUE(core.ready());
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Ties the alias to the folder, so "RecordPictures:sent.png" stands for sent.png inside it. The
  // alias is registered outside this test's objects and has to be deleted by name at the end.
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder.path(), u"RecordPictures:"_s, 0, 0));
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(folder.filePath(u"sent.png"_s)));
  for (const auto& [path, shown] :
       {std::pair{u"RecordPictures:sent.png"_s, true}, std::pair{u"RecordPictures:missing.png"_s, false}}) {
    SCOPED_TRACE(path.toStdString());
    ComPtr<IIMMsgPack> pack;
    ASSERT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
    ComPtr<IIMMsgImage> part;
    ASSERT_EQ(pack->AddElem(MSG_ELEM_IMAGE, part.Put()), S_OK);
    (void)part->SetPath(BStr(path).get());
    const QString file = QUrl::fromLocalFile(folder.filePath(u"sent.png"_s)).toString();
    // A missing picture gives an empty string, not an image tag with a dead address.
    EXPECT_EQ(ContentMarkup(pack.get(), QString()), shown ? u"<img src=\"%1\" />"_s.arg(file) : QString());
  }
  (void)StorageBase::FileView::DeleteFileView(u"RecordPictures:"_s);
}

}  // namespace

// A message put into a view as one edit shows exactly as the same appends made one by one:
// the same text, formats, paragraphs, links, objects and pictures on their way, and the same
// selection afterwards; the document changes once.
#include <QTextBlock>
#include <QTextDocument>

#include "view_fixture.h"

namespace messageview_test {
namespace {

constexpr GUID kArriving = "{AAAAAAAA-2222-3333-4444-555555555555}"_guid;

CHARFORMATW MessageFont(COLORREF colour) {
  CHARFORMATW font;
  font.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD;
  font.dwEffects = CFE_BOLD;
  font.yHeight = 240;
  font.crTextColor = colour;
  font.szFaceName[0] = u'B';
  return font;
}

// Everything a view shows and keeps, as text to compare.
QString Dump(CChatRichEdit& view) {
  QString dump = view.GetText() + u'\n';
  for (QTextBlock block = view.GetTextEdit()->document()->begin(); block.isValid(); block = block.next()) {
    dump += u"block "_s + QString::number(block.blockFormat().leftMargin()) + u' ' +
            QString::number(block.blockFormat().rightMargin()) + u'\n';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      dump += u"  \""_s + fragment.text() + u"\" "_s;
      const QMap<int, QVariant> properties = fragment.charFormat().properties();
      for (auto p = properties.begin(); p != properties.end(); ++p)
        dump += QString::number(p.key()) + u'=' + p.value().toString() + u' ';
      dump += u'\n';
    }
  }
  for (const tagRichLink& link : view.Links()) {
    QString key;
    (void)BaseData::GetStr(link.data.get(), u"key", key);
    dump += u"link "_s + QString::number(link.start) + u'-' + QString::number(link.end) + u' ' +
            QString::number(link.ordinal) + u' ' + key + u'\n';
  }
  for (const LONG position : view.ObjectPositions()) dump += u"object "_s + QString::number(position) + u'\n';
  for (const auto& [id, picture] : view.PendingPictures())
    dump += u"pending "_s + QString::number(picture.start) + u'-' + QString::number(picture.end) + u'\n';
  const QTextCursor cursor = view.GetTextEdit()->textCursor();
  dump += u"cursor "_s + QString::number(cursor.anchor()) + u'-' + QString::number(cursor.position()) + u' ' +
          QString::number(view.GetTextEdit()->currentCharFormat().fontPointSize()) + u' ' +
          QString::number(view.GetTextEdit()->currentCharFormat().isAnchor()) + u'\n';
  return dump;
}

class OneEditTest : public ViewTest {
 protected:
  OneEditTest() { EXPECT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{0, 0, 300, 200}, &parent, 534)); }

  // A message of every kind of part, the way the windows append one.
  void AppendMessage(CChatRichEdit& target) {
    RichEditAppendParagraph(target, u"Bob("_s, 0xF62900);
    RichEditAppendLink(target, u"10002"_s, 10002, 50001, kRichLinkMember);
    RichEditAppendParagraph(target, u") 12:00:00\r\n"_s, 0xF62900);
    RichEditAppendFormattedText(target, u"look "_s, MessageFont(0x0000FF), TRUE);
    RichEditAppendLink(target, u"600000"_s, 42, 0, kRichLinkStock);
    RichEditAppendFormattedText(target, u" at www.example.com\r\nand "_s, MessageFont(0x00FF00), FALSE);
    (void)RichEditInsertSysFace(target, 1);
    (void)RichEditInsertPicture(target, picture);
    (void)RichEditInsertPicturePlaceholder(target, dir.filePath(u"late.png"_s), kArriving);
    const ComPtr<IIMMsgPack> pack = NewPack();
    ComPtr<IIMMsgText> text;
    (void)pack->AddElem(MSG_ELEM_TEXT, text.Put());
    (void)text->SetText(u"packed");
    (void)RichEditAppendMsgPack(target, Carrying(pack.get()).get());
    RichEditAppendFormattedText(target, u"\r\n"_s, MessageFont(0), FALSE);
  }

  CChatRichEdit other;
  QString picture = Picture(u"shown.png"_s);
};

TEST_F(OneEditTest, AMessageInOneEditShowsAsItsAppendsOneByOne) {
  RichEditAppendNoticeText(u"earlier\r\n"_s, view);
  RichEditAppendNoticeText(u"earlier\r\n"_s, other);
  int changes = 0;
  QObject::connect(other.GetTextEdit()->document(), &QTextDocument::contentsChange, [&changes] { ++changes; });

  AppendMessage(view);
  {
    const CLinkRichEdit::OneEdit edit(other);
    AppendMessage(other);
    EXPECT_EQ(changes, 0);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Dump(other), Dump(view));
  // The objects are the views' own and drawn where their characters are.
  ASSERT_EQ(other.ObjectPositions().size(), 3u);
  for (const LONG position : other.ObjectPositions()) EXPECT_NE(other.ObjectAt(position), nullptr);
  ShowAndPaint(other);

  // A later message goes on behind it, in an edit of its own; its picture arrives later.
  AppendMessage(view);
  {
    const CLinkRichEdit::OneEdit edit(other);
    AppendMessage(other);
  }
  EXPECT_EQ(changes, 2);
  for (CChatRichEdit* target : {&view, &other}) EXPECT_EQ(RichEditReplacePlaceholder(*target, kArriving), S_OK);
  EXPECT_EQ(Dump(other), Dump(view));
}

TEST_F(OneEditTest, SelectionCallsDuringTheEditSeeItsCursor) {
  RichEditAppendNoticeText(u"abc"_s, view);
  {
    const CLinkRichEdit::OneEdit edit(view);
    RichEditAppendNoticeText(u"def"_s, view);
    CHARRANGE range;
    view.GetSel(range);
    EXPECT_EQ(range.cpMin, 6);
    view.SetSel(1, 4);
    EXPECT_EQ(view.GetSelText(), u"bcd"_s);
    // The text widget takes the selection only when the edit ends.
    EXPECT_FALSE(view.GetTextEdit()->textCursor().hasSelection());
  }
  EXPECT_EQ(view.GetTextEdit()->textCursor().selectionStart(), 1);
  EXPECT_EQ(view.GetTextEdit()->textCursor().selectionEnd(), 4);
}

}  // namespace
}  // namespace messageview_test

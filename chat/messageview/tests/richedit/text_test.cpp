// Lines and message text appended to the message view, address links, scrolling and face
// shortcuts.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>

#include "module/talkpane_service.h"
#include "testing/manual_clock.h"
#include "view_fixture.h"

namespace messageview_test {
namespace {

// A COLORREF holds red in its lowest byte, so 0x0000FF is pure red. The height of 240 twips is 12
// points.
CHARFORMATW Font(COLORREF colour) {
  CHARFORMATW font;
  font.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
  font.yHeight = 240;
  font.crTextColor = colour;
  font.szFaceName[0] = u'B';
  return font;
}

// A Qt cursor reports the format of the character before it, so the cursor is set one further: for
// position 0 it stands at 1 and reads the first character.
QTextCharFormat FormatAt(CLinkRichEdit& view, int position) {
  QTextCursor cursor(view.GetTextEdit()->document());
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

TEST_F(ViewTest, NoticeLinesAndMessageTextKeepTheirOwnFormats) {
  RichEditAppendNoticeText(u"<i>notice</i>\r\n"_s, view);
  RichEditAppendFormattedText(view, u"said"_s, Font(0x0000FF), FALSE);
  // The tags stay as typed characters, and the \r\n of the notice counts as a single \r.
  EXPECT_EQ(view.GetText(), u"<i>notice</i>\rsaid"_s);
  const QTextCharFormat notice = FormatAt(view, 0);
  EXPECT_EQ(notice.foreground().color(), QColor(200, 46, 56));
  EXPECT_EQ(notice.fontPointSize(), 10.0);
  // An index in GetText can serve as a document position because a line break is one character in
  // both. Here "said" starts at 14, after 13 characters of notice and the break.
  const QTextCharFormat said = FormatAt(view, int(view.GetText().indexOf(u"said"_s)));
  EXPECT_EQ(said.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(said.fontPointSize(), 12.0);
  EXPECT_TRUE(view.Links().empty());
}

TEST_F(ViewTest, OnlyTheAddressesOfMessageTextBecomeLinks) {
  struct Case {
    QString text;
    // When this is TRUE the text gets no links, as the last case shows with an address that is
    // linked otherwise.
    BOOL keepParagraph;
    std::vector<QString> links;
  };
  const Case cases[] = {
      {u"see www.example.com now"_s, FALSE, {u"www.example.com"_s}},
      {u"awwwb and file:/etc/passwd"_s, FALSE, {}},
      {u"http://a.cn/x\r\nhttps://b.cn"_s, FALSE, {u"http://a.cn/x"_s, u"https://b.cn"_s}},
      {u"www.example.com"_s, TRUE, {}},
  };
  for (const Case& c : cases) {
    view.SetWindowText({});
    // The five characters in front make sure link ranges count from the start of the document: in
    // the first case the address runs from 9 to 24, not from 4.
    RichEditAppendNoticeText(u"head "_s, view);
    RichEditAppendFormattedText(view, c.text, Font(0), c.keepParagraph);
    std::vector<QString> found;
    for (const tagRichLink& link : view.Links()) {
      EXPECT_EQ(link.kind, kRichLinkWeb);
      QString key;
      EXPECT_TRUE(BaseData::GetStr(link.data.get(), u"key", key));
      // Selecting the link's range must give exactly its key, which checks both ends of the range
      // at once.
      view.SetSel(link.start, link.end);
      EXPECT_EQ(view.GetSelText(), key);
      found.push_back(key);
    }
    EXPECT_EQ(found, c.links) << c.text.toStdString();
  }
}

TEST_F(ViewTest, AppendedLinksAreNumberedInOrder) {
  RichEditAppendLink(view, u"Bob"_s, 10002, 50001, kRichLinkMember);
  RichEditAppendNoticeText(u" says"_s, view);
  // This variant takes its key as text, where the call above takes a number that is stored as the
  // text "10002". Numbering goes on across both, and the notice between them uses up no ordinal.
  RichEditAppendLinkText(view, u"600000"_s, u"42"_s, 0, kRichLinkStock);
  ASSERT_EQ(view.Links().size(), 2u);
  const tagRichLink& member = view.Links()[0];
  EXPECT_EQ(member.ordinal, 0);
  EXPECT_EQ(member.number, 50001);
  EXPECT_EQ(member.start, 0);
  EXPECT_EQ(member.end, 3);
  EXPECT_EQ(view.Links()[1].ordinal, 1);
  QString key;
  EXPECT_TRUE(BaseData::GetStr(member.data.get(), u"key", key));
  EXPECT_EQ(key, u"10002"_s);
  // Text after a link is plain again.
  EXPECT_TRUE(FormatAt(view, 0).isAnchor());
  // "Bob" covers 0 to 2 and the space is 3, so position 4 is the "s" of "says".
  EXPECT_FALSE(FormatAt(view, 4).isAnchor());
}

TEST_F(ViewTest, WheelScrollsOneLineAndTheThumbOnlyWhenReleased) {
  parent.ShowWindow(SW_SHOW);
  for (int i = 0; i < 200; ++i) RichEditAppendNoticeText(u"line\r\n"_s, view);
  // The scroll range is known only after the shown window has been laid out, so pending events run
  // before the bar is read.
  QCoreApplication::processEvents();
  QScrollBar* bar = view.GetTextEdit()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 10 * bar->singleStep());
  // Starting five steps down, with more than ten available, leaves room both ways, so no move is
  // cut off at an end.
  bar->setValue(5 * bar->singleStep());
  const int start = bar->value();
  // 120 is one wheel notch and 240 is two, yet both must move the view by a single step. A
  // negative delta scrolls down.
  for (const int delta : {120, 240}) {
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-delta))), 0);
    EXPECT_EQ(bar->value(), start + bar->singleStep()) << delta;
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(delta))), 0);
    EXPECT_EQ(bar->value(), start) << delta;
  }
  // Dragging the thumb leaves the view where it is; only the release message moves it, here to
  // position 0.
  view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(bar->value(), start);
  view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  EXPECT_EQ(bar->value(), 0);
  view.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ViewTest, TypedShortcutsBecomeFacesWhereTheyStand) {
  const QString picture = Picture(u"smile.png"_s);
  // The entries cover a face by index, a face by picture file and one that is never typed.
  testing_ui::ChatState().faces = {{u"/wx"_s, {}, 14}, {u"/pic"_s, picture, -1}, {u"/none"_s, {}, 3}};
  const QString typed = u"ab\r\ncd/WXef\r\ngh/pic"_s;
  Type(input, typed);
  testing_support::ScopedManualClock clock;
  // The text is passed with \r\n line ends while the box counts one character per break, so
  // offsets differ: "/WX" is at 6 in the passed text but at 5 in the box. The second shortcut also
  // moves, because three characters before it have become one object. The upper-case spelling
  // still matches "/wx".
  RichEditReplaceFaceShortcuts(talkpane::PlatformService, input, input.GetText().replace(u"\r"_s, u"\r\n"_s), 0);
  EXPECT_EQ(input.GetText(), u"ab\rcd\uFFFCef\rgh\uFFFC"_s);
  const std::vector<LONG> objects = input.ObjectPositions();
  ASSERT_EQ(objects.size(), 2u);
  LONG face = -1;
  // The assertion stops the test before the next line would call through a null pointer.
  ASSERT_TRUE(ComPtr<IRichOleObject>(input.ObjectAt(objects[0])).As<IRichSysFace>());
  EXPECT_EQ(ComPtr<IRichOleObject>(input.ObjectAt(objects[0])).As<IRichSysFace>()->GetFaceIndex(&face), S_OK);
  EXPECT_EQ(face, 14);
  EXPECT_TRUE(ComPtr<IRichOleObject>(input.ObjectAt(objects[1])).As<IRichPicObj>());
  // A shortcut not in the text is not looked up.
  EXPECT_EQ(testing_ui::ChatState().shortcutMatches, (std::vector<QString>{u"/wx"_s, u"/pic"_s}));
}

TEST_F(ViewTest, ContextMenuRequestsGoToTheOwnerInOrder) {
  testing_ui::RecordingWindow owner({2025, 2026});
  view.SetOwnerWindow(owner.GetSafeHwnd());
  view.SetNotifyMessage(2025);
  view.AddContextCommand(2026);
  parent.ShowWindow(SW_SHOW);
  RichEditAppendNoticeText(u"ab"_s, view);
  ASSERT_EQ(RichEditInsertPicture(view, Picture(u"menu.png"_s, 40, 30)), 1);
  QCoreApplication::processEvents();
  QTextCursor cursor(view.GetTextEdit()->document());
  cursor.setPosition(2);
  // The picture follows "ab" and so sits at position 2. The cursor's rectangle there is at its
  // left edge, and 10 pixels to the right is inside its width of 40.
  const QPoint onPicture = view.GetTextEdit()->cursorRect(cursor).center() + QPoint(10, 0);
  struct Case {
    LONG selStart, selEnd;
    QPoint at;
    WPARAM kind;
    bool object;
  };
  // The kind is 1 only when the selection is exactly the picture. With 0 to 3 selected the kind is
  // 0, but the object under the mouse is still passed; away from the picture no object is passed.
  for (const Case c :
       {Case{2, 3, onPicture, 1, true}, Case{0, 3, onPicture, 0, true}, Case{0, 0, QPoint(1, 1), 0, false}}) {
    owner.messages.clear();
    view.SetSel(c.selStart, c.selEnd);
    QContextMenuEvent event(QContextMenuEvent::Mouse, c.at, view.GetTextEdit()->viewport()->mapToGlobal(c.at));
    QCoreApplication::sendEvent(view.GetTextEdit()->viewport(), &event);
    // The notify message comes first and the added command second; the assertion also guards the
    // indexing below.
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(owner.messages[0].id, 2025u);
    EXPECT_EQ(owner.messages[1].id, 2026u);
    EXPECT_EQ(owner.messages[0].wParam, c.kind) << c.selStart << "-" << c.selEnd;
    EXPECT_EQ(owner.messages[0].lParam == reinterpret_cast<LPARAM>(view.ObjectAt(2)), c.object);
    EXPECT_EQ(owner.messages[0].lParam != 0, c.object);
  }
}

}  // namespace
}  // namespace messageview_test

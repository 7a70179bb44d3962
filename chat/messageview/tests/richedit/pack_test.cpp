// The input box as a message pack, and message packs shown in the message view.
#include <QTextImageFormat>

#include "common/time_util.h"
#include "view_fixture.h"

namespace messageview_test {
namespace {

// The height is in twips, twenty to a point, so 200 asks for 10 points. The mask names only size
// and face, the two fields that are set here.
CHARFORMATW DefaultFont() {
  CHARFORMATW font;
  font.dwMask = CFM_SIZE | CFM_FACE;
  font.yHeight = 200;
  font.szFaceName[0] = u'A';
  return font;
}

SHORT Build(CLinkRichEdit& input, ComPtr<IIMMsgPack>& pack) {
  return RichEditGetMsgPack(input, pack.Put(), DefaultFont());
}

// The face splits the typed text, so three parts come out in document order. The line break typed
// as \n stays inside its text part and is read back as \r.
TEST_F(ViewTest, InputTextAndFacesBecomePartsInOrder) {
  Type(input, u"ab"_s);
  ASSERT_EQ(RichEditInsertSysFace(input, 7), S_OK);
  Type(input, u"c\nd"_s);
  ComPtr<IIMMsgPack> pack;
  ASSERT_EQ(Build(input, pack), kRichEditPackBuilt);
  ASSERT_TRUE(pack);
  EXPECT_EQ(PartsOf(pack.get()), (std::vector<Part>{Text(u"ab"_s), Face(7), Text(u"c\rd"_s)}));
  EXPECT_NE(MsgUtil::GetMsgTime(pack.get()), 0);
}

// Both edges of the allowed range are tried: 0 characters are empty, 1 and 4500 build a pack, 4501
// are too many. No pack may come out unless the result says one was built.
TEST_F(ViewTest, InputLengthLimits) {
  struct Case {
    int length;
    SHORT result;
  };
  for (const Case c : {Case{0, kRichEditEmpty}, Case{1, kRichEditPackBuilt}, Case{4500, kRichEditPackBuilt},
                       Case{4501, kRichEditTooLong}}) {
    // Typing adds to what the box holds, so without this the 4500 characters would join the 1 of
    // the round before and pass the limit.
    input.SetWindowText({});
    Type(input, QString(c.length, u'x'));
    ComPtr<IIMMsgPack> pack;
    EXPECT_EQ(Build(input, pack), c.result) << c.length;
    EXPECT_EQ(bool(pack), c.result == kRichEditPackBuilt) << c.length;
  }
}

TEST_F(ViewTest, MissingPicturesAreLeftOutAndAloneBuildNothing) {
  const QString kept = Picture(u"kept.png"_s);
  const QString gone = Picture(u"gone.png"_s);
  ASSERT_EQ(RichEditInsertPicture(input, gone), 1);
  // The file has to exist while it is inserted, so it is deleted afterwards and only the build
  // finds it missing.
  ASSERT_TRUE(QFile::remove(gone));
  ComPtr<IIMMsgPack> pack;
  EXPECT_EQ(Build(input, pack), kRichEditPictureMissing);
  EXPECT_FALSE(pack);

  // The deleted picture is still in the box, so this build meets one missing and one existing
  // picture and must keep just the second.
  ASSERT_EQ(RichEditInsertPicture(input, kept), 1);
  ASSERT_EQ(Build(input, pack), kRichEditPackBuilt);
  EXPECT_EQ(PartsOf(pack.get()), (std::vector<Part>{Image(kept)}));
}

TEST_F(ViewTest, ObjectsNotOfTheViewStayOutOfTheText) {
  Type(input, u"a"_s);
  // The image goes straight into the document through a Qt cursor, so the view never made an
  // object for it. Setting the cursor back moves the typing position behind the image, and the
  // expected text is "ab" with no object character between the letters.
  QTextCursor cursor = input.Cursor();
  QTextImageFormat image;
  image.setName(u"foreign"_s);
  cursor.insertImage(image);
  input.SetCursor(cursor);
  Type(input, u"b"_s);
  ComPtr<IIMMsgPack> pack;
  ASSERT_EQ(Build(input, pack), kRichEditPackBuilt);
  EXPECT_EQ(PartsOf(pack.get()), (std::vector<Part>{Text(u"ab"_s)}));
}

TEST_F(ViewTest, PackShownInTheViewBuildsTheSamePack) {
  const QString picture = Picture(u"p.png"_s);
  const ComPtr<IIMMsgPack> sent = NewPack();
  ComPtr<IIMMsgText> text;
  ASSERT_EQ(sent->AddElem(MSG_ELEM_TEXT, text.Put()), S_OK);
  (void)text->SetText(u"<b>hi</b>");
  ComPtr<IIMMsgSysFace> face;
  ASSERT_EQ(sent->AddElem(MSG_ELEM_SYSFACE, face.Put()), S_OK);
  (void)face->SetIndex(12);
  ComPtr<IIMMsgImage> image;
  ASSERT_EQ(sent->AddElem(MSG_ELEM_IMAGE, image.Put()), S_OK);
  (void)image->SetPath(reinterpret_cast<LPCWSTR>(picture.utf16()));

  // The pack is shown in the input box rather than the message view, so that Build can turn the
  // same content back into a pack for comparison. The picture file exists, so it is inserted as a
  // picture and not as a waiting placeholder.
  ASSERT_EQ(RichEditAppendMsgPack(input, Carrying(sent.get()).get()), S_OK);
  // Text arrives as plain text, never as markup.
  EXPECT_EQ(input.GetText(), u"<b>hi</b>\uFFFC\uFFFC"_s);
  ComPtr<IIMMsgPack> built;
  ASSERT_EQ(Build(input, built), kRichEditPackBuilt);
  EXPECT_EQ(PartsOf(built.get()), PartsOf(sent.get()));
  EXPECT_EQ(RichEditAppendMsgPack(input, nullptr), E_NOINTERFACE);
}

TEST_F(ViewTest, MissingPictureOfAMessageWaitsAsAKeptPlaceholder) {
  const GUID id = "{11111111-2222-3333-4444-555555555555}"_guid;
  const ComPtr<IIMMsgPack> pack = NewPack();
  ComPtr<IIMMsgText> text;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_TEXT, text.Put()), S_OK);
  (void)text->SetText(u"x");
  ComPtr<IIMMsgImage> image;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_IMAGE, image.Put()), S_OK);
  (void)image->SetGuid(0x11111111, 0x33332222, 0x55444444, 0x55555555);
  (void)image->SetPath(u"/nowhere/late.png");
  // The id is read back from the part, so the lookups below do not depend on how the four numbers
  // are laid out in a GUID.
  GUID stored{};
  (void)image->GetGuid(&stored);

  ASSERT_EQ(RichEditAppendMsgPack(view, Carrying(pack.get()).get()), S_OK);
  ASSERT_EQ(view.PendingPictures().count(stored), 1u);
  const tagPendingPicture& entry = view.PendingPictures().at(stored);
  EXPECT_TRUE(entry.keep);
  EXPECT_EQ(entry.path, u"/nowhere/late.png"_s);
  // A placeholder takes one character, so its range is one long and its start is also the object's
  // position.
  EXPECT_EQ(entry.end, entry.start + 1);
  EXPECT_EQ(view.ObjectPositions(), (std::vector<LONG>{entry.start}));

  // The file still does not exist, yet the call succeeds: for an entry marked keep, it ends the
  // waiting and leaves the object in place.
  EXPECT_EQ(RichEditReplacePlaceholder(view, stored), S_OK);
  EXPECT_TRUE(view.PendingPictures().empty());
  EXPECT_EQ(view.ObjectPositions().size(), 1u);  // the placeholder stays
  // Nothing is pending any more, so asking for an id fails.
  EXPECT_EQ(RichEditReplacePlaceholder(view, id), E_FAIL);
}

TEST_F(ViewTest, ArrivedPictureReplacesItsPlaceholder) {
  const GUID id = "{AAAAAAAA-2222-3333-4444-555555555555}"_guid;
  const QString path = dir.filePath(u"arriving.png"_s);
  // No file is at the path yet. A placeholder returns 0 here, where an inserted picture returns 1.
  ASSERT_EQ(RichEditInsertPicturePlaceholder(view, path, id), 0);
  ASSERT_EQ(view.PendingPictures().count(id), 1u);
  EXPECT_FALSE(view.PendingPictures().at(id).keep);
  RichEditAppendNoticeText(u"later line"_s, view);  // the placeholder is found where it is

  // Writing the file under the path given to the placeholder is what lets the replacement find it.
  ASSERT_EQ(Picture(u"arriving.png"_s), path);
  ASSERT_EQ(RichEditReplacePlaceholder(view, id), S_OK);
  EXPECT_TRUE(view.PendingPictures().empty());
  const std::vector<LONG> objects = view.ObjectPositions();
  ASSERT_EQ(objects.size(), 1u);
  // The object must now answer to the picture interface and name the arrived file, which shows
  // that the placeholder itself was exchanged.
  ComPtr<IRichPicObj> picture = ComPtr<IRichOleObject>(view.ObjectAt(objects[0])).As<IRichPicObj>();
  ASSERT_TRUE(picture);
  BStr shown;
  ASSERT_EQ(picture->GetFilePath(shown.Put()), S_OK);
  EXPECT_EQ(shown.ToQString(), path);
  EXPECT_TRUE(view.GetText().endsWith(u"later line"_s));
}

}  // namespace
}  // namespace messageview_test

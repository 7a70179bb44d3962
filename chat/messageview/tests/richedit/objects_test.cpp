// Pictures, faces and file links as objects of a view.
#include <QFile>

#include "objects/rich_file_link.h"
#include "objects/rich_pic_obj.h"
#include "objects/rich_sys_face.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/manual_clock.h"
#include "view_fixture.h"

namespace messageview_test {
namespace {

// Checks pictures, system faces and file links as objects of a view: their insertion, size,
// animation and refusal of bad input. A test finds an object by its text position and asks it for
// its specific interface; the animation tests cast further to the class to read the current frame.
// Those tests install the manual clock before inserting, then show the view and advance time in
// steps. ExtentAt starts from -1 by -1, so a missing object cannot pass for one of an expected
// size.
SIZE ExtentAt(CLinkRichEdit& view, LONG position) {
  SIZE size{-1, -1};
  if (IRichOleObject* object = view.ObjectAt(position)) (void)object->GetExtent(&size);
  return size;
}

// A site that counts the changes its objects report and never shows them.
struct CountingSite final : IRichObjectSite {
  int changes = 0;
  void OnObjectChanged(IRichOleObject*) override { ++changes; }
  bool IsObjectShown(const IRichOleObject*) override { return false; }
  std::shared_ptr<pictures::PictureBudget> PictureMemory() override { return nullptr; }
};

TEST_F(ViewTest, ANewSystemFaceIsBoundToTheGivenSite) {
  // Declared before the object and so destroyed after it, because the object holds the address of
  // this site.
  CountingSite site;
  EXPECT_EQ(CreateRichSysFace(nullptr, &site), 0);
  ComPtr<IRichOleObject> object;
  // Returns 1 for success and 0 for refusal, unlike the HRESULT calls around it, where 0 is S_OK.
  ASSERT_EQ(CreateRichSysFace(object.Put(), &site), 1);
  ASSERT_TRUE(object);
  IRichObjectSite* bound = nullptr;
  EXPECT_EQ(object->GetClientSite(&bound), S_OK);
  EXPECT_EQ(bound, &site);
  ComPtr<IRichSysFace> face;
  ASSERT_EQ(object->QueryInterface(uuidof<IRichSysFace>(), face.PutVoid()), S_OK);
  EXPECT_EQ(face->SetFaceIndex(3), S_OK);
  LONG index = -1;
  EXPECT_EQ(face->GetFaceIndex(&index), S_OK);
  EXPECT_EQ(index, 3);
}

TEST_F(ViewTest, LinkRecordsStartWithAnEmptyDataObjectAndGoWithTheViewsWindow) {
  const tagRichLink fresh;
  // A new record already has its data object, so code filling it in need not create one.
  EXPECT_TRUE(fresh.data);
  EXPECT_EQ(fresh.start, 0);
  EXPECT_EQ(fresh.number, 0);
  RichEditAppendLink(view, u"Ann"_s, 10002, 0, kRichLinkMember);
  RichEditAppendLink(view, u"Bob"_s, 10003, 0, kRichLinkMember);
  ASSERT_EQ(view.Links().size(), 2u);
  // The link records go with the window, although the control object itself lives on.
  view.DestroyWindow();
  EXPECT_TRUE(view.Links().empty());
}

TEST_F(ViewTest, FittedPicturesKeepTheirShapeWithin96Pixels) {
  struct Case {
    int width, height, fittedWidth, fittedHeight;
  };
  for (const Case c : {Case{200, 100, 96, 48}, Case{100, 200, 48, 96}, Case{50, 60, 50, 60}, Case{300, 300, 96, 96}}) {
    input.SetWindowText({});
    ASSERT_EQ(RichEditInsertPictureFit(input, Picture(u"fit.png"_s, c.width, c.height)), 1);
    // The longer side is brought down to 96 and the other follows: 200 × 100 is scaled by 0.48 to
    // 96 × 48. A picture that already fits, such as 50 × 60, is not enlarged.
    const SIZE size = ExtentAt(input, 0);
    EXPECT_EQ(size.cx, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.cy, c.fittedHeight) << c.width << "x" << c.height;
  }
  input.SetWindowText({});
  ASSERT_EQ(RichEditInsertPicture(input, Picture(u"plain.png"_s, 200, 100)), 1);
  EXPECT_EQ(ExtentAt(input, 0).cx, 200);
}

TEST_F(ViewTest, PicturesThatCannotBeReadAreNotInserted) {
  const QString broken = dir.filePath(u"broken.png"_s);
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The PNG signature is right and only what follows is not, so a look at the first bytes would
  // not be enough to refuse it.
  file.write("\x89PNG\r\n\x1a\nnot really");
  file.close();
  EXPECT_EQ(RichEditInsertPicture(input, broken), 0);
  EXPECT_EQ(RichEditInsertPicture(input, dir.filePath(u"missing.png"_s)), 0);
  // A refused picture leaves no empty object behind.
  EXPECT_TRUE(input.ObjectPositions().empty());
}

TEST_F(ViewTest, GifFramesChangeNoFasterThanEvery100Milliseconds) {
  const QString path = dir.filePath(u"anim.gif"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // GIF delays count in hundredths of a second, so these are 0, 50 and 300 ms.
  file.write(Gif({0, 5, 30}));
  file.close();
  testing_support::ScopedManualClock clock;
  ASSERT_EQ(RichEditInsertPicture(view, path), 1);
  ShowAndPaint(view);
  auto* picture = dynamic_cast<CRichPicObj*>(ComPtr<IRichOleObject>(view.ObjectAt(0)).As<IRichPicObj>().get());
  ASSERT_TRUE(picture);
  struct Step {
    UINT advance;
    LONG frame;
  };
  // Delays of 0 and 50 ms count as 100 ms; the third frame stays its 300 ms.
  for (const Step s : {Step{50, 0}, Step{50, 1}, Step{99, 1}, Step{1, 2}, Step{250, 2}, Step{50, 0}}) {
    // The steps add up to 50, 100, 199, 200, 450 and 500 ms. The second frame starts at 100, the
    // third at 200, and the first returns at 500, with 199 and 450 testing just before or within a
    // frame.
    clock->advance(s.advance);
    EXPECT_EQ(picture->CurrentFrame(), s.frame) << clock->now();
  }
  // Unloading must end the timer as well, or it would go on firing for a picture that is gone.
  ASSERT_EQ(picture->UnloadPicture(), S_OK);
  clock->advance(1000);
  EXPECT_EQ(clock->runningCount(), 0u);
}

TEST_F(ViewTest, FaceServiceRefusesBadRequests) {
  const ComPtr<ISysFaceDraw> faces = core.service<ISysFaceDraw>();
  ASSERT_TRUE(faces);
  LONG width = -1;
  LONG height = -1;
  LONG frames = -1;
  EXPECT_EQ(faces->GetFaceInfo(96, &width, &height, &frames), E_INVALIDARG);
  EXPECT_EQ(faces->GetFaceInfo(0, nullptr, nullptr, nullptr), E_INVALIDARG);
  // The skin's faces: 24 × 24, face 0 with two frames.
  ASSERT_EQ(faces->GetFaceInfo(0, &width, &height, &frames), S_OK);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 24);
  EXPECT_EQ(frames, 2);
  LONG delays[3] = {};
  // Face 0 has two frames, so asking for three delays is refused, while face 1 has three and
  // answers. A count of 0 is refused too.
  EXPECT_EQ(faces->GetFrameDelays(0, delays, 3), E_INVALIDARG);
  ASSERT_EQ(faces->GetFrameDelays(1, delays, 3), S_OK);
  EXPECT_EQ(delays[0], 200);
  EXPECT_EQ(delays[2], 50);
  EXPECT_EQ(faces->GetFrameDelays(0, delays, 0), E_INVALIDARG);
  EXPECT_EQ(faces->GetFrameDelays(0, nullptr, 1), E_POINTER);
  EXPECT_EQ(faces->DrawFace(0, 0, nullptr, nullptr), E_INVALIDARG);
  const BStr missing(u"/nowhere/x.bmp");
  EXPECT_EQ(faces->DrawBitmapFile(nullptr, nullptr, missing.get()), E_FAIL);

  ASSERT_EQ(RichEditInsertSysFace(input, 5), S_OK);
  const ComPtr<IRichSysFace> face = ComPtr<IRichOleObject>(input.ObjectAt(0)).As<IRichSysFace>();
  LONG index = -1;
  EXPECT_EQ(face->GetFaceIndex(&index), S_OK);
  EXPECT_EQ(index, 5);
  // Inserting has the same upper limit as the service: 96 is already out of range.
  EXPECT_EQ(RichEditInsertSysFace(input, 96), E_INVALIDARG);
}

TEST_F(ViewTest, FacesAnimateByTheirFrameDelays) {
  testing_support::ScopedManualClock clock;
  ASSERT_EQ(RichEditInsertSysFace(view, 1), S_OK);  // frames of 200, 0 and 50 ms
  ShowAndPaint(view);
  auto* face = dynamic_cast<CRichSysFace*>(ComPtr<IRichOleObject>(view.ObjectAt(0)).As<IRichSysFace>().get());
  ASSERT_TRUE(face);
  struct Step {
    UINT advance;
    LONG frame;
  };
  for (const Step s : {Step{100, 0}, Step{100, 1}, Step{100, 2}, Step{100, 0}, Step{100, 0}, Step{100, 1}}) {
    // Time passes in steps of 100 ms. The first frame lasts its 200, the next two, of 0 and 50 ms,
    // last 100 each, so the round takes 400 ms and the second frame is back at 600.
    clock->advance(s.advance);
    EXPECT_EQ(face->CurrentFrame(), s.frame) << clock->now();
  }
  ASSERT_EQ(face->StopFace(), S_OK);
  EXPECT_EQ(clock->runningCount(), 0u);
}

TEST(FileLinkLook, SizeTextAndWidth) {
  EXPECT_EQ(FormatKBSize(0), u"0 KB"_s);
  EXPECT_EQ(FormatKBSize(1), u"1 KB"_s);
  EXPECT_EQ(FormatKBSize(1024), u"1 KB"_s);
  // Sizes round up to whole kilobytes: one byte beyond 1024 already makes 2 KB, while 0 stays 0.
  EXPECT_EQ(FormatKBSize(1025), u"2 KB"_s);
  EXPECT_EQ(FormatKBSize(1536LL * 1024 * 1024), u"1,572,864 KB"_s);
  // Texts narrower than 195 pixels get 44 pixels beside them; wider ones make it 239.
  EXPECT_EQ(FileLinkWidth(40, 60), 104);
  // The wider of the two texts counts, as 40 and 60 give 104. At 195 the limit equals 195 + 44, so
  // the width does not jump there.
  EXPECT_EQ(FileLinkWidth(194, 10), 238);
  EXPECT_EQ(FileLinkWidth(195, 10), 239);
  EXPECT_EQ(FileLinkWidth(900, 10), 239);
}

TEST_F(ViewTest, FileLinksShowExistingFilesOnly) {
  const QString path = Picture(u"report.png"_s);
  // A missing file inserts nothing, so the link inserted next is found at position 0.
  EXPECT_EQ(RichEditInsertFileLink(input, dir.filePath(u"gone.txt"_s)), E_FAIL);
  ASSERT_EQ(RichEditInsertFileLink(input, path), S_OK);
  const ComPtr<IRichFileLink> link = ComPtr<IRichOleObject>(input.ObjectAt(0)).As<IRichFileLink>();
  ASSERT_TRUE(link);
  BStr file;
  ASSERT_EQ(link->GetFile(file.Put()), S_OK);
  EXPECT_EQ(file.ToQString(), path);
  EXPECT_EQ(ExtentAt(input, 0).cy, 40);
  // A file link is no part of a message.
  ComPtr<IIMMsgPack> pack;
  // The pack is still built, only without parts.
  EXPECT_EQ(RichEditGetMsgPack(input, pack.Put(), CHARFORMATW{}), kRichEditPackBuilt);
  EXPECT_TRUE(PartsOf(pack.get()).empty());
}

}  // namespace
}  // namespace messageview_test

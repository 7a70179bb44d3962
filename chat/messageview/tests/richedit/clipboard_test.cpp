// The chat's own clipboard format, copy and paste between views, drops, bitmaps, saving and
// clearing.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include "testing/manual_clock.h"
#include "testing/ui/fake_dialogs.h"
#include "view_fixture.h"

namespace messageview_test {
namespace {

// Checks what a rich edit control puts on the clipboard and takes back from it. A copied selection
// with objects travels as the control's own markup under one MIME type, while one of text alone
// travels as plain text; pasted file lists and bitmaps take separate paths. Some tests drive the
// controls through window messages, others call the markup's reader and writer directly, and they
// compare the clipboard, the control's text or the parts of the message pack built from it. The
// clipboard belongs to the whole application, so the fixture empties it before each test.
const QString kRichType = u"application/x-zv-mystyle"_s;

class ClipboardTest : public ViewTest {
 protected:
  // PastedBitmapBecomesAJpegPicture relies on this: its first call expects to find nothing to
  // paste.
  ClipboardTest() { QApplication::clipboard()->clear(); }

  // An empty result means either that the clipboard holds nothing or that it lacks this format.
  static QString RichOnClipboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(kRichType) ? QString::fromUtf8(data->data(kRichType)) : QString();
  }

  // Two controls with the same content give equal lists. EXPECT is used because ASSERT cannot
  // return from a function with a result; a null pack yields an empty list, so the caller's
  // comparison fails instead of crashing.
  std::vector<Part> PartsOfView(CLinkRichEdit& control) {
    ComPtr<IIMMsgPack> pack;
    EXPECT_EQ(RichEditGetMsgPack(control, pack.Put(), CHARFORMATW{}), kRichEditPackBuilt);
    return pack ? PartsOf(pack.get()) : std::vector<Part>{};
  }
};

TEST_F(ClipboardTest, CopiedTextPicturesAndFacesPasteAsTheyWere) {
  // The file name holds quotes, an ampersand and angle brackets because the path is written into
  // an attribute. The text below holds "]]>" because that sequence would end the CDATA section it
  // is written into.
  const QString picture = Picture(u"it's \"a\" & <b>.png"_s);
  Type(input, u"say \"hi\" & ]]> <x>\r\n"_s);
  ASSERT_EQ(RichEditInsertPicture(input, picture), 1);
  ASSERT_EQ(RichEditInsertSysFace(input, 3), S_OK);
  Type(input, u"中文 😀 한국어"_s);
  input.SetSel(0, -1);
  input.SendMessage(WM_COPY);
  ASSERT_FALSE(RichOnClipboard().isEmpty());
  // With objects selected no plain text is offered beside the markup.
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasText());
  EXPECT_TRUE(RichEditCanPasteRich());

  CChatRichEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD, RECT{0, 0, 100, 100}, &parent, 540));
  Type(other, u">"_s);
  other.SendMessage(WM_PASTE);
  EXPECT_EQ(other.GetText(), u">"_s + input.GetText());
  // The ">" typed before the paste joins the first pasted text, so it is expected at the front of
  // the first part and not as a part of its own.
  std::vector<Part> expected = PartsOfView(input);
  expected.front().text.prepend(u'>');
  EXPECT_EQ(PartsOfView(other), expected);
}

TEST_F(ClipboardTest, WrittenFormatHasOneElementPerItem) {
  Type(input, u"a\nb"_s);
  const QString picture = Picture(u"p.png"_s);
  ASSERT_EQ(RichEditInsertPicture(input, picture), 1);
  ASSERT_EQ(RichEditInsertSysFace(input, 9), S_OK);
  Type(input, u"tail"_s);
  QString text;
  bool hasObjects = false;
  // A line break counts as one position: "a", the break and "b" take 0 to 2, the picture 3, the
  // face 4 and "tail" 5 to 8. The end is exclusive, and the break is written as CR LF.
  ASSERT_TRUE(WriteRichEditFormat(text, 0, 5, input, hasObjects));  // ends right after the face
  EXPECT_TRUE(hasObjects);
  EXPECT_EQ(text,
            u"<STOCKRichEditFormat><Info version=\"1001\"></Info>"
            "<EditElement type=\"0\"><![CDATA[a\r\nb]]></EditElement>"
            "<EditElement type=\"1\" filepath=\""_s +
                picture +
                u"\" shortcut=\"\"></EditElement>"
                "<EditElement type=\"2\" sysfaceindex=\"9\" filepath=\"\" shortcut=\"\"></EditElement>"
                "</STOCKRichEditFormat>"_s);
  // An empty range gives no document, while text alone still does and reports that it has no
  // objects.
  EXPECT_FALSE(WriteRichEditFormat(text, 3, 3, input, hasObjects));
  ASSERT_TRUE(WriteRichEditFormat(text, 5, 9, input, hasObjects));
  EXPECT_FALSE(hasObjects);
}

TEST_F(ClipboardTest, TextOnlySelectionsCopyPlainText) {
  Type(input, u"one\ntwo"_s);
  ASSERT_EQ(RichEditInsertSysFace(input, 1), S_OK);
  // "one", the break and "two" fill positions 0 to 6, so the range stops just before the face at
  // 7.
  input.SetSel(0, 7);
  input.SendMessage(WM_COPY);
  EXPECT_TRUE(RichOnClipboard().isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), u"one\r\ntwo"_s);

  // Nothing selected: with objects in the view the clipboard keeps what it had.
  input.SetSel(2, 2);
  input.SendMessage(WM_COPY);
  EXPECT_EQ(QApplication::clipboard()->text(), u"one\r\ntwo"_s);
  // Without objects an empty text is copied.
  view.SendMessage(WM_COPY);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(ClipboardTest, ReadingTakesOnlyTheRightDocument) {
  const QString kept = Picture(u"kept.png"_s);
  struct Case {
    QString document;
    bool read;
    QString text;
  };
  // The root's name must match in case and its closing tag must be there. In the third document
  // the element nested in Info, the missing picture and type 7 are skipped, type 3 with an
  // existing file becomes an object, and "0x" reads as type 0. CDATA is taken literally, so
  // "&amp;" stays as it is.
  const Case cases[] = {
      {u"<stockRichEditFormat><EditElement type=\"0\"><![CDATA[x]]></EditElement></stockRichEditFormat>"_s, false, {}},
      {u"<STOCKRichEditFormat><EditElement type=\"0\"><![CDATA[x]]></EditElement>"_s, false, {}},
      {u"<STOCKRichEditFormat><Info version=\"1001\"><EditElement type=\"0\"><![CDATA[no]]></EditElement></Info>"
       "<EditElement type=\"1\" filepath=\"/nowhere.png\"></EditElement>"
       "<EditElement type=\"3\" filepath=\""_s +
           kept +
           u"\"></EditElement>"
           "<EditElement type=\"7\"><![CDATA[no]]></EditElement>"
           "<EditElement type=\"0x\"><![CDATA[a&amp;b]]></EditElement></STOCKRichEditFormat>"_s,
       true, u"\uFFFCa&amp;b"_s},
  };
  for (const Case& c : cases) {
    input.SetWindowText({});
    EXPECT_EQ(ReadRichEditFormat(input, c.document), c.read) << c.document.toStdString();
    EXPECT_EQ(input.GetText(), c.text) << c.document.toStdString();
  }
}

TEST_F(ClipboardTest, ReadingStopsAfter50000Elements) {
  QString document = u"<STOCKRichEditFormat>"_s;
  // Each element adds one character, so the text length counts the elements read: the last one is
  // dropped and reading still succeeds.
  for (int i = 0; i < 50001; ++i) document += u"<EditElement type=\"0\"><![CDATA[x]]></EditElement>"_s;
  document += u"</STOCKRichEditFormat>"_s;
  EXPECT_TRUE(ReadRichEditFormat(input, document));
  EXPECT_EQ(input.GetTextLength(), 50000);
}

TEST_F(ClipboardTest, DroppedFilesGoToTheWindowOneByOne) {
  testing_ui::RecordingWindow top({kRichEditFileDropped}, {kRichEditFileDropped});
  CChatRichEdit box;
  ASSERT_TRUE(box.Create(WS_CHILD, RECT{0, 0, 100, 100}, &top, 538));
  // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(u"/tmp/a.txt"_s), QUrl::fromLocalFile(u"/tmp/b c.txt"_s),
                 QUrl::fromLocalFile(u"/tmp/d.txt"_s)});
  QApplication::clipboard()->setMimeData(data);
  box.SendMessage(WM_PASTE);
  ASSERT_EQ(top.messages.size(), 3u);
  EXPECT_EQ(top.messages[0].text, u"/tmp/a.txt"_s);
  EXPECT_EQ(top.messages[1].text, u"/tmp/b c.txt"_s);
  EXPECT_EQ(top.messages[2].text, u"/tmp/d.txt"_s);
  // The files are only reported to the parent window; nothing of them enters the text.
  EXPECT_EQ(box.GetTextLength(), 0);
}

TEST_F(ClipboardTest, PastedBitmapBecomesAJpegPicture) {
  EXPECT_EQ(RichEditPasteBitmap(input), 0);
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QApplication::clipboard()->setImage(image);
  input.SendMessage(WM_PASTE);
  ASSERT_EQ(input.ObjectPositions().size(), 1u);
  BStr path;
  ASSERT_EQ(ComPtr<IRichOleObject>(input.ObjectAt(0)).As<IRichPicObj>()->GetFilePath(path.Put()), S_OK);
  const QString file = path.ToQString();
  ASSERT_TRUE(file.startsWith(u"OSRoot:"_s)) << file.toStdString();
  // Cuts off the seven characters of "OSRoot:" to get a path that Qt can open.
  const QString plain = file.mid(7);
  EXPECT_TRUE(plain.startsWith(QDir::tempPath()));
  EXPECT_EQ(QImageReader::imageFormat(plain), QByteArray("jpeg"));
  // The control wrote this file itself, so the test has to delete it.
  QFile::remove(plain);
}

TEST_F(ClipboardTest, SavedPictureIsTheFileAsItIs) {
  testing_ui::FakeDialogs dialogs;
  const QString source = Picture(u"src.png"_s);
  ASSERT_EQ(RichEditInsertPicture(input, source), 1);
  // The source is a PNG and the target ends in .jpg: equal bytes below show that saving copies the
  // file and does not convert it.
  const QString target = dir.filePath(u"saved.jpg"_s);
  dialogs.saveAnswer = target;
  input.SetSel(0, 1);
  input.SendMessage(WM_COMMAND, kRichEditSaveAsCommand, 0);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].initialName, u"未命名"_s);
  EXPECT_TRUE(dialogs.requests[0].filter.startsWith(u"图像文件(*.jpg)"_s));
  QFile a(source);
  QFile b(target);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());

  // Without one selected object nothing is asked.
  input.SetSel(0, 0);
  RichEditSavePictureAs(input);
  EXPECT_EQ(dialogs.requests.size(), 1u);
}

TEST_F(ClipboardTest, ClearingStopsAnimationsAndEmptiesTheView) {
  // Installed before the picture is inserted, so that the animation's timer runs on this clock and
  // can be counted.
  testing_support::ScopedManualClock clock;
  QFile gif(dir.filePath(u"two.gif"_s));
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  gif.write(Gif({5, 5}));
  // Closing flushes the buffered bytes before the picture is read by its name.
  gif.close();
  ASSERT_EQ(RichEditInsertPicture(view, gif.fileName()), 1);
  EXPECT_EQ(clock->runningCount(), 1u);
  view.SetSel(0, -1);
  RichEditClearObjects(view);
  EXPECT_EQ(view.GetTextLength(), 0);
  EXPECT_EQ(clock->runningCount(), 0u);
}

}  // namespace
}  // namespace messageview_test

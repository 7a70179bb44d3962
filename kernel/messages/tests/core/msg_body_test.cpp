// The message body on the wire: packs of text, faces and pictures through the encoder and
// the decoder, malformed bodies, splitting, links and pack cloning.
#include <QImage>

#include "kernel/messages/picture_names.h"
#include "messages_fixture.h"

namespace messages_test {
namespace {

using MsgBodyTest = MessagesTest;

// EXPECT_TRUE records a failed encoding without leaving the test, so a caller then goes on with
// whatever bytes the buffer holds. The pack is not read-only input: encoding a picture replaces
// its path in the pack, as the JPEG test below relies on.
QByteArray Encode(IIMMsgPack* pack) {
  CBuffer body;
  EXPECT_TRUE(MsgUtil::EncodeMsgBody(pack, body));
  return Bytes(body);
}

// The outcome goes to ok and is not checked here, since several tests expect a refusal. A pack
// comes back even after a failed decoding, so a caller that passes no ok cannot tell the two
// apart.
ComPtr<IIMMsgPack> Decode(const QByteArray& body, BOOL* ok = nullptr) {
  ComPtr<IIMMsgPack> pack = NewPack();
  const BOOL result = MsgUtil::DecodeMsgBody(Buffer(body), pack.get());
  if (ok) *ok = result;
  return pack;
}

// A body with the given elements after an empty font and reserved block.
QByteArray BodyWith(const QByteArray& elements) {
  // The header comes to 3 + 21 + 4 = 28 bytes, so the first element starts at offset 28. The font
  // length lies at offset 24, which is where the malformed font case cuts the header.
  QByteArray body("MSG", 3);
  body.append(QByteArray(21, '\0'));
  body.append(QByteArray(4, '\0'));  // font length 0, reserved length 0
  return body + elements;
}

// The face stands between two texts so that a lost or reordered element shows in the joined text,
// where TextOf writes face 5 as "[5]". The time is checked at offset 8 of the header: 1700000123
// is 0x6553f17b. The random number is not set by the test, so the decoded one is compared with the
// one the pack holds after encoding.
TEST_F(MsgBodyTest, TextAndFacesRoundTripThroughTheWire) {
  auto pack = NewPack();
  AddText(pack.get(), u"你好 'quoted' %_ text"_s);
  AddFace(pack.get(), 5);
  AddText(pack.get(), u"再见"_s);
  MsgUtil::SetMsgTime(pack.get(), 1700000123);
  const QByteArray body = Encode(pack.get());
  ASSERT_TRUE(body.startsWith("MSG"));
  // The face element: index 5 and its old code 5 + 65.
  EXPECT_TRUE(body.contains(QByteArray::fromHex("02000901000105ff00021446")));
  // Numbers are big-endian on the wire.
  EXPECT_EQ(body.mid(8, 4), QByteArray::fromHex("6553f17b"));

  BOOL ok = 0;
  auto back = Decode(body, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(TextOf(back.get()), u"你好 'quoted' %_ text[5]再见"_s);
  EXPECT_EQ(MsgUtil::GetMsgTime(back.get()), 1700000123);
  EXPECT_EQ(MsgUtil::GetMsgRandom(back.get()), MsgUtil::GetMsgRandom(pack.get()));
}

TEST_F(MsgBodyTest, MalformedBodiesAreRefusedWithoutReadingPastThem) {
  // An element is a type byte, a two-byte length and that many bytes; text, face and picture
  // elements hold sub-fields of the same shape. In "010004010009 41" the element has 4 bytes, but
  // its sub-field claims 9 with one byte left. In "0100ff0100" the element claims 255 bytes and
  // two follow. Elements that are well framed but empty or of unknown type must be passed over,
  // not refused.
  const struct {
    const char* name;
    QByteArray body;
    bool accepted;
  } cases[] = {
      {"zero-length element skipped", BodyWith(QByteArray::fromHex("010000")), true},
      {"unknown element type skipped", BodyWith(QByteArray::fromHex("09000201ff")), true},
      {"face index of two bytes", BodyWith(QByteArray::fromHex("020005010002 0505")), false},
      {"element longer than the body", BodyWith(QByteArray::fromHex("0100ff0100")), false},
      {"text sub-field longer than its element", BodyWith(QByteArray::fromHex("010004010009 41")), false},
      {"server list running past the picture", BodyWith(QByteArray::fromHex("03000416000105")), false},
      {"shorter than the header", QByteArray("MSG\0\0", 5), false},
      {"font name longer than the body", BodyWith({}).left(24) + QByteArray::fromHex("00ff41"), false},
  };
  for (const auto& c : cases) {
    BOOL ok = 0;
    (void)Decode(c.body, &ok);
    // BOOL is an integer type, so it is turned into bool first: any non-zero result then counts as
    // accepted.
    EXPECT_EQ(bool(ok), c.accepted) << c.name;
  }
}

// The filler uses element type 9, which the decoder skips as unknown, so the size of the body
// decides the outcome and not its content.
TEST_F(MsgBodyTest, BodySizeLimitIsOneMebibyte) {
  const QByteArray filler(65000, 'a');
  QByteArray exact = BodyWith({});
  while (exact.size() + 65003 <= 1048576) exact += QByteArray::fromHex("09fde8") + filler;
  // What is left for one last element after its 3-byte head. Sixteen fillers of 65003 bytes after
  // the 28-byte header give 1040076, so rest is 8497, written as the length bytes 0x21 0x31.
  const qsizetype rest = 1048576 - exact.size() - 3;
  exact += QByteArray::fromHex("09") + char(rest >> 8) + char(rest & 0xFF) + QByteArray(rest, 'b');
  ASSERT_EQ(exact.size(), 1048576);
  BOOL ok = 0;
  (void)Decode(exact, &ok);
  // Exactly 1048576 bytes still pass. The zero-length element appended next is harmless in a small
  // body, so the refusal that follows comes from the 3 extra bytes.
  EXPECT_TRUE(ok);
  (void)Decode(exact + QByteArray::fromHex("010000"), &ok);
  EXPECT_FALSE(ok);
}

// A bad name does not make the body fail: decoding succeeds and the picture element stays in the
// pack with an empty path. The accepted name is 32 hexadecimal digits, in either case, and a
// picture extension; a "G" among the digits, an .exe ending or a directory part loses the path.
TEST_F(MsgBodyTest, ReceivedPictureNamesBecomePathsOnlyWhenTheyAreContentNames) {
  const QByteArray good = "0123456789ABCDEF0123456789abcdef.jpg";
  const struct {
    QByteArray name;
    bool kept;
  } cases[] = {
      {good, true},
      {"../../etc/passwd", false},
      {"..\\..\\0123456789ABCDEF0123456789ABCDEF.jpg", false},
      {"0123456789ABCDEF0123456789ABCDEF.exe", false},
      {"0123456789ABCDEF0123456789ABCDEF.jpg/../x", false},
      {"0123456789ABCDEF0123456789ABCDEG.gif", false},
  };
  for (const auto& c : cases) {
    QByteArray payload;
    // Sub-field 2 carries the name. The high length byte is fixed at 0 here and in the element
    // head below, so name and payload must stay under 256 bytes: the good name has 36, its payload
    // 39.
    payload.append(char(2)).append(char(0)).append(char(c.name.size())).append(c.name);
    QByteArray element = QByteArray::fromHex("03") + char(0) + char(payload.size()) + payload;
    BOOL ok = 0;
    auto pack = Decode(BodyWith(element), &ok);
    ASSERT_TRUE(ok) << c.name.constData();
    ComPtr<IIMMsgImage> image;
    ASSERT_TRUE(SUCCEEDED(pack->GetElem(0, image.Put())));
    BStr path;
    (void)image->GetPath(path.Put());
    EXPECT_EQ(path.ToQString(), c.kept ? QString::fromLatin1(c.name) : QString()) << c.name.constData();
  }
  QByteArray digest;
  QString extension;
  EXPECT_TRUE(PictureName::ParseReceivedName(QString::fromLatin1(good), digest, extension));
  // The 32 digits are returned as 16 raw bytes, not as text.
  EXPECT_EQ(digest.size(), 16);
  EXPECT_FALSE(PictureName::ParseReceivedName(u"a/0123456789ABCDEF0123456789ABCDEF.jpg"_s, digest, extension));
}

TEST_F(MsgBodyTest, ReceivedPictureBytesMustMatchTheirName) {
  const QString path = m_dirs.path() + u"/picture.jpg"_s;
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("picture bytes");
  file.close();
  const QByteArray digest = QCryptographicHash::hash("picture bytes", QCryptographicHash::Md5);
  // The matching digest has to be tried first, because a mismatch deletes the file, as the last
  // check shows.
  EXPECT_TRUE(PictureName::VerifyReceivedFile(path, digest));
  EXPECT_FALSE(PictureName::VerifyReceivedFile(path, QByteArray(16, 'x')));
  EXPECT_FALSE(QFile::exists(path));
}

// Encoding saves the bitmap as a JPEG in the folder behind "UserDataImage:" and points the pack's
// element at the new file, so the test compares pack, disk and wire.
TEST_F(MsgBodyTest, PicturesTravelUnderTheirContentNameAndConvertToJpeg) {
  const QString folder = m_dirs.path() + u"/images"_s;
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder, u"UserDataImage:"_s, 0, 0));
  const QString bitmap = m_dirs.path() + u"/shot.bmp"_s;
  QImage image(8, 8, QImage::Format_Grayscale8);
  image.fill(128);
  ASSERT_TRUE(image.save(bitmap, "BMP"));

  auto pack = NewPack();
  // An OSRoot: path has no leading slash, hence mid(1) on the absolute path.
  AddPicture(pack.get(), u"OSRoot:"_s + bitmap.mid(1));
  AddPicture(pack.get(), u"OSRoot:"_s + bitmap.mid(1));
  const QByteArray body = Encode(pack.get());
  (void)StorageBase::FileView::DeleteFileView(u"UserDataImage:"_s);

  ComPtr<IIMMsgImage> part;
  ASSERT_TRUE(SUCCEEDED(pack->GetElem(0, part.Put())));
  BStr path;
  (void)part->GetPath(path.Put());
  ASSERT_TRUE(path.ToQString().startsWith(u"UserDataImage:"_s));
  ASSERT_TRUE(path.ToQString().endsWith(u".jpg"_s));
  // "UserDataImage:" is 14 characters long, so mid(14) leaves the bare file name. The file is
  // opened through its real folder because the view has already been removed.
  const QString jpeg = folder + u'/' + path.ToQString().mid(14);
  QFile saved(jpeg);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray hex = QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Md5).toHex().toUpper();
  // The wire name is the JPEG's digest in hexadecimal; the repeated picture only refers back.
  EXPECT_TRUE(body.contains(hex + ".jpg"));
  // The literal is split because "\x154A" would be read as a single hexadecimal escape.
  EXPECT_TRUE(body.contains(QByteArray("\x15") + "4A"));

  BOOL ok = 0;
  auto back = Decode(body, &ok);
  ASSERT_TRUE(ok);
  // The back reference is decoded into a picture element of its own, so both pictures appear.
  EXPECT_EQ(TextOf(back.get()), u"[img][img]"_s);

  auto png = NewPack();
  // The test writes no x.png, and a picture that cannot be read must fail the whole encoding
  // instead of being left out.
  AddPicture(png.get(), u"OSRoot:"_s + m_dirs.path().mid(1) + u"/x.png"_s);
  CBuffer refused;
  EXPECT_FALSE(MsgUtil::EncodeMsgBody(png.get(), refused));
}

// The descriptor is tied to the picture by the same path in strFileName. The test creates no
// ABC.jpg, yet encoding succeeds, unlike the plain form with its missing picture above.
TEST_F(MsgBodyTest, DescriptorFormCarriesServersAndTheWholeKey) {
  auto pack = NewPack();
  AddPicture(pack.get(), u"UserDataImage:ABC.jpg"_s);
  ComPtr<IBaseArray> descriptors;
  ASSERT_TRUE(BaseData::CreateArray(descriptors.Put()));
  ComPtr<IBaseData> descriptor;
  (void)descriptors->CreateData(descriptor.Put());
  descriptor->SetStr(u"strFileName", u"UserDataImage:ABC.jpg");
  descriptor->SetDword(u"dwFileID", 77);
  descriptor->SetByte(u"cType", 1);
  // The second byte is zero on purpose: handled as a C string, the key would end after one byte.
  const QByteArray key("\x01\x00\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  CBuffer keyBuffer = Buffer(key);
  descriptor->SetMem(u"bufKs", keyBuffer.GetBuffer());
  ComPtr<IBaseArray> servers;
  (void)descriptor->CreateArray(u"arrayServerIP", servers.Put());
  ComPtr<IBaseData> server;
  (void)servers->CreateData(server.Put());
  server->SetDword(u"dwServerIp", 0x7F000001);
  server->SetWord(u"wServerPort", 8000);

  CBuffer body;
  ASSERT_TRUE(MsgUtil::EncodeMsgBodyEx(pack.get(), body, descriptors.get()));
  // The key reaches the old clients' text as all 16 bytes, never as a C string.
  EXPECT_TRUE(Bytes(body).contains("01000203040506070809"));

  ComPtr<IBaseArray> received;
  ASSERT_TRUE(BaseData::CreateArray(received.Put()));
  auto back = NewPack();
  // This decoder expects ten bytes in front of the body that EncodeMsgBodyEx does not write, so
  // the test puts zeros there.
  ASSERT_TRUE(MsgUtil::DecodeMsgBodyEx(Buffer(QByteArray(10, '\0') + Bytes(body)), back.get(), received.get()));
  ComPtr<IBaseData> got;
  ASSERT_TRUE(SUCCEEDED(received->GetData(0, got.Put())));
  DWORD fileId = 0;
  EXPECT_TRUE(SUCCEEDED(got->GetDword(u"dwFileID", &fileId)));
  EXPECT_EQ(fileId, 77u);
  QString path;
  EXPECT_TRUE(BaseData::GetStr(got.get(), u"strFileName", path));
  EXPECT_TRUE(path.startsWith(u"UserDataImage:"_s) && path.endsWith(u".jpg"_s)) << path.toStdString();
  ComPtr<IBaseArray> gotServers;
  UINT count = 0;
  ASSERT_TRUE(SUCCEEDED(got->GetArray(u"arrayServerIP", gotServers.Put())));
  (void)gotServers->GetCount(&count);
  EXPECT_EQ(count, 1u);
}

TEST_F(MsgBodyTest, LongBodiesSplitAtCharacterStarts) {
  auto pack = NewPack();
  AddText(pack.get(), QString(1000, QChar(u'中')));  // 3000 bytes of UTF-8
  CBuffer body;
  ASSERT_TRUE(MsgUtil::EncodeMsgBody(pack.get(), body));
  std::vector<CBuffer> pieces;
  ASSERT_TRUE(MsgUtil::SplitMsgBody(body, pieces));
  // A piece may have at most 1440 bytes, so 3000 bytes of text cannot fit in two.
  ASSERT_GE(pieces.size(), 3u);
  QString joined;
  for (const CBuffer& piece : pieces) {
    EXPECT_LE(piece.GetSize(), 1400u + 40u);
    auto part = Decode(Bytes(piece));
    joined += TextOf(part.get());
  }
  // A cut inside one of the 3-byte characters would spoil it in both pieces, and the joined text
  // would differ.
  EXPECT_EQ(joined, QString(1000, QChar(u'中')));

  auto small = NewPack();
  AddText(small.get(), u"short"_s);
  CBuffer smallBody;
  ASSERT_TRUE(MsgUtil::EncodeMsgBody(small.get(), smallBody));
  // The vector still holds the pieces of the long body, so a size of 1 also shows that splitting
  // replaces its content.
  ASSERT_TRUE(MsgUtil::SplitMsgBody(smallBody, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(Bytes(pieces.front()), Bytes(smallBody));
}

TEST_F(MsgBodyTest, LinksAreFoundAndCutOut) {
  const struct {
    QString text;
    QString link;
  } cases[] = {
      {u"http://a.example/x)."_s, u"http://a.example/x"_s},
      {u"www.example.com, next"_s, u"www.example.com"_s},
      {u"mailto:me@example.com?subject"_s, u"mailto:me@example.com?subject"_s},
      {u"mailto:me@nodot"_s, QString()},
      {u"plain words"_s, QString()},
  };
  for (const auto& c : cases) {
    const qsizetype length = MsgUtil::FindLink(reinterpret_cast<const char16_t*>(c.text.utf16()), c.text.size(), 0);
    // The result is a length counted from the start. "No link" has to be 0: QString::left returns
    // the whole string for a negative length.
    EXPECT_EQ(c.text.left(length), c.link) << c.text.toStdString();
  }

  auto pack = NewPack();
  MsgUtil::SplitTextLinks(pack.get(), u"see <http://a b> now"_s, 0);
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  ASSERT_EQ(count, 3);
  ComPtr<IIMMsgText> link;
  ASSERT_TRUE(SUCCEEDED(pack->GetElem(1, link.Put())));
  BStr text;
  (void)link->GetText(text.Put());
  EXPECT_EQ(text.ToQString(), u"http://a b"_s);
  GUID kind;
  ComPtr<IBaseData> record;
  ASSERT_TRUE(SUCCEEDED(link->GetExtra(&kind, record.Put())));
  EXPECT_EQ(kind, kLinkAttribute);
  EXPECT_EQ(TextOf(pack.get()), u"see <http://a b> now"_s);
}

TEST_F(MsgBodyTest, CloningMergesNeighbouringTextAndKeepsOtherParts) {
  auto pack = NewPack();
  AddText(pack.get(), u"a"_s);
  AddFace(pack.get(), 14);
  AddText(pack.get(), u"b"_s);
  AddText(pack.get(), u"c"_s);
  IIMMsgPack* target = nullptr;
  MsgUtil::CloneMsgPack(pack.get(), &target, 0);
  ASSERT_TRUE(target);
  ComPtr<IIMMsgPack> copy = ComPtr<IIMMsgPack>::Adopt(target);
  LONG count = 0;
  (void)copy->GetElemCount(&count);
  // Four elements become three, as "b" and "c" are joined. The count is needed for this, since
  // TextOf gives "bc" whether or not they were merged.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(TextOf(copy.get()), u"a[14]bc"_s);
}

TEST_F(MsgBodyTest, FontsConvertBothWays) {
  CHARFORMATW font;
  // yHeight is in twips, 20 to the point: 190 is 9.5 points and cSize becomes 9, the fraction
  // dropped. In the other direction 12 points give 240.
  font.yHeight = 190;
  font.crTextColor = 0x123456;
  // Three characters are copied: the two of the name and the terminating zero.
  std::copy_n(u"宋体", 3, font.szFaceName);
  ComPtr<IBaseData> data;
  ASSERT_TRUE(MsgUtil::FontToData(font, data.Put()));
  BYTE size = 0;
  (void)data->GetByte(u"cSize", &size);
  EXPECT_EQ(size, 9);

  ComPtr<IBaseData> onlySize;
  ASSERT_TRUE(BaseData::CreateData(onlySize.Put()));
  onlySize->SetByte(u"cSize", 12);
  CHARFORMATW back;
  ASSERT_TRUE(MsgUtil::DataToFont(onlySize.get(), back));
  EXPECT_EQ(back.yHeight, 240);
  // A field missing from the data must leave its mask bit clear, so that applying the font changes
  // the size alone.
  EXPECT_EQ(back.dwMask, CFM_SIZE);
}

}  // namespace
}  // namespace messages_test

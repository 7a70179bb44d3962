/*
 * Pins down the byte layout in which a message pack stores its header and parts, and what the
 * reader does with damaged, unknown or odd input. Expected bytes are written out by hand, and
 * whole packs are also encoded, decoded into a second pack and encoded again for comparison. The
 * small helpers carry bytes between QByteArray and the buffers the pack works on, so cases can be
 * cut and joined as plain byte strings. A part is one type byte, a two-byte little-endian size and
 * its fields; a field is one tag byte, a two-byte length and its data.
 */
#include <gtest/gtest.h>

#include "interfaces/msg_pack.h"
#include "msg_pack_round_trip.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace {

// Uses EXPECT rather than ASSERT because ASSERT returns without a value and so cannot stand in a
// function that returns one. The same holds for the other helpers with a result.
ComPtr<IIMMsgPack> newPack() {
  auto common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
  ComPtr<IIMMsgPack> pack;
  EXPECT_EQ(common->CreateInstance(CLSID_MsgPack, uuidof<IIMMsgPack>(), pack.PutVoid()), S_OK);
  return pack;
}

// Takes a deep copy, so the result stays valid after the buffer is released.
QByteArray bytesOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  EXPECT_EQ(buffer->GetData(&data), S_OK);
  EXPECT_EQ(buffer->GetSize(&size), S_OK);
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QByteArray encode(IIMMsgPack* pack) {
  ComPtr<IBuffer> buffer;
  EXPECT_EQ(pack->Encode(buffer.Put()), S_OK);
  return buffer ? bytesOf(buffer.get()) : QByteArray();
}

// Hands the pack's result back unchecked, since many cases expect a refusal. For empty input
// SetData is skipped and the pack gets a newly created buffer.
HRESULT decode(IIMMsgPack* pack, const QByteArray& bytes) {
  ComPtr<IBuffer> buffer;
  EXPECT_TRUE(BaseData::CreateBuffer(buffer.Put()));
  if (!bytes.isEmpty()) {
    EXPECT_EQ(buffer->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())), S_OK);
  }
  return pack->Decode(buffer.get());
}

// "MSG" and a header of zeros: no font name, no custom block, no parts.
QByteArray headerOnly() { return QByteArray("MSG") + QByteArray(25, '\0'); }

// Starts at -1 so that a call that leaves the count unwritten cannot pass for an empty pack.
LONG countOf(IIMMsgPack* pack) {
  LONG count = -1;
  EXPECT_EQ(pack->GetElemCount(&count), S_OK);
  return count;
}

TEST(MsgPack, FreshHeaderAndPartsHaveTheirStoredForm) {
  auto pack = newPack();
  ComPtr<IIMMsgText> text;
  ComPtr<IIMMsgSysFace> face;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_TEXT, text.Put()), S_OK);
  ASSERT_EQ(text->SetText(u"hi"), S_OK);
  ASSERT_EQ(pack->AddElem(MSG_ELEM_SYSFACE, face.Put()), S_OK);
  ASSERT_EQ(face->SetIndex(14), S_OK);
  // The highest index is 95. The refused call must leave the earlier 14 in place, which the final
  // byte 0e of the stored form below confirms.
  EXPECT_EQ(face->SetIndex(96), E_FAIL);

  const QByteArray bytes = encode(pack.get());
  // "MSG", reserved byte and dword, then time and random (not compared), then the rest.
  EXPECT_EQ(bytes.left(8), QByteArray::fromHex("4D53470000000000"));
  // The font name is 0400, its length in bytes, and two UTF-16 units; the 0000 after it is the
  // empty custom block. The text part is type 01 with size 0700: tag 01, length 0400 and "hi" in
  // UTF-16, so 1 + 2 + 4 = 7 bytes. The face part is type 02 with size 0400: tag 01, length 0100
  // and 0e, which is 14.
  EXPECT_EQ(bytes.mid(16).toHex(), QByteArray("00000000"
                                              "09000000"
                                              "04008b5b534f"
                                              "0000"
                                              "010700"
                                              "01040068006900"
                                              "020400"
                                              "0101000e"));
}

// The image and the file write their texts (tags 2, 3), empty ones left out, then their GUID
// (tag 1) from four words in memory order; a text tag beyond the part's texts is passed over.
TEST(MsgPack, ImageAndFileFieldsHaveTheirStoredForm) {
  const QByteArray guid = QByteArray::fromHex("01000000020000000300000004000000");
  struct Case {
    const char* name;
    BYTE type;
    const char16_t* firstText;
    const char16_t* secondText;  // the image's second text; ignored for the file
    QByteArray fields;
  };
  // In 0202006100 the tag is 02, the length 2 and the data the UTF-16 letter "a". In 011000 the
  // tag is 01 and the length 0x10, the 16 bytes of the GUID.
  const Case cases[] = {
      {"image", MSG_ELEM_IMAGE, u"a", u"b",
       QByteArray::fromHex("0202006100"
                           "0302006200"
                           "011000") +
           guid},
      {"image, no texts", MSG_ELEM_IMAGE, u"", u"", QByteArray::fromHex("011000") + guid},
      {"file", MSG_ELEM_FILE, u"n", u"",
       QByteArray::fromHex("0202006e00"
                           "011000") +
           guid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = newPack();
    ComPtr<IIMMsgElement> part;
    ASSERT_EQ(pack->AddElem(c.type, part.Put()), S_OK);
    // The interface the part answers picks the branch, so the two kinds can share one table; a
    // part that is no image must answer as a file.
    if (ComPtr<IIMMsgImage> image; SUCCEEDED(part->QueryInterface(uuidof<IIMMsgImage>(), image.PutVoid()))) {
      (void)image->SetPath(c.firstText);
      (void)image->SetText2(c.secondText);
      (void)image->SetGuid(1, 2, 3, 4);
    } else {
      ComPtr<IIMMsgFile> file;
      ASSERT_EQ(part->QueryInterface(uuidof<IIMMsgFile>(), file.PutVoid()), S_OK);
      (void)file->SetName(c.firstText);
      (void)file->SetRecord(1, 2, 3, 4);
    }
    // A part appends its fields to a buffer the caller supplies, without the type and size that
    // the pack puts in front of them, whereas the pack's Encode hands out a buffer of its own.
    ComPtr<IBuffer> buffer;
    ASSERT_TRUE(BaseData::CreateBuffer(buffer.Put()));
    ASSERT_EQ(part->Encode(buffer.get()), S_OK);
    EXPECT_EQ(bytesOf(buffer.get()).toHex(), c.fields.toHex());
  }

  auto pack = newPack();
  ComPtr<IIMMsgFile> file;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_FILE, file.Put()), S_OK);
  const QByteArray textBeyond = QByteArray::fromHex(
      "0202006e00"
      "0302006200");
  ComPtr<IBuffer> buffer;
  ASSERT_TRUE(BaseData::CreateBuffer(buffer.Put()));
  ASSERT_EQ(buffer->SetData(reinterpret_cast<const BYTE*>(textBeyond.constData()), DWORD(textBeyond.size())), S_OK);
  ASSERT_EQ(file->Decode(buffer.get()), S_OK);
  BStr name;
  ASSERT_EQ(file->GetName(name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"n"_s);
  ComPtr<IBuffer> again;
  ASSERT_TRUE(BaseData::CreateBuffer(again.Put()));
  ASSERT_EQ(file->Encode(again.get()), S_OK);
  // The field with tag 3 is gone after saving, while the GUID, which was never set here, is still
  // written as 16 zero bytes.
  EXPECT_EQ(bytesOf(again.get()).toHex(), (QByteArray::fromHex("0202006e00"
                                                               "011000") +
                                           QByteArray(16, '\0'))
                                              .toHex());
}

TEST(MsgPack, EveryPartRoundTripsThroughTheStoredForm) {
  auto pack = newPack();
  ComPtr<IBaseData> font, custom, link;
  ASSERT_TRUE(BaseData::CreateData(font.Put()));
  (void)font->SetStr(u"strFontName", u"微软雅黑");
  (void)font->SetDword(u"dwColor", 0x00FF00);
  (void)font->SetByte(u"cSize", 12);
  ASSERT_EQ(pack->SetFont(font.get()), S_OK);
  ComPtr<IBaseData> header;
  ASSERT_EQ(pack->GetFont(header.Put()), S_OK);
  // The block is created in the header obtained from the pack and filled afterwards, yet it has to
  // turn up in the stored form: GetFont gives access to the pack's own data, not to a detached
  // copy.
  ASSERT_EQ(header->CreateData(u"pCustomData", custom.Put()), S_OK);
  (void)custom->SetInt(u"nKind", -3);

  const GUID linkKind = "{7E57AB1E-0000-4000-8000-00000000A001}"_guid;
  ASSERT_TRUE(BaseData::CreateData(link.Put()));
  (void)link->SetStr(u"strLinkHttp", u"http://example.invalid/");
  ComPtr<IIMMsgText> text;
  ComPtr<IIMMsgImage> image;
  ComPtr<IIMMsgFile> file;
  ComPtr<IIMMsgSysFace> face;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_TEXT, text.Put()), S_OK);
  (void)text->SetText(u"看这里");
  (void)text->SetExtra(&linkKind, link.get());
  ASSERT_EQ(pack->AddElem(MSG_ELEM_IMAGE, image.Put()), S_OK);
  (void)image->SetPath(u"/tmp/a.png");
  (void)image->SetText2(u"[face]");
  (void)image->SetGuid(1, 2, 3, 4);
  ASSERT_EQ(pack->AddElem(MSG_ELEM_FILE, file.Put()), S_OK);
  (void)file->SetName(u"report.pdf");
  (void)file->SetRecord(5, 6, 7, 8);
  ASSERT_EQ(pack->AddElem(MSG_ELEM_SYSFACE, face.Put()), S_OK);
  (void)face->SetIndex(95);
  ComPtr<IIMMsgElement> wrongKind;
  EXPECT_EQ(pack->AddElem(9, wrongKind.Put()), E_FAIL);
  ComPtr<IIMMsgFile> notAFile;
  EXPECT_EQ(pack->AddElem(MSG_ELEM_TEXT, notAFile.Put()), E_FAIL);
  // Neither an unknown type nor an interface that does not fit the type may leave a part behind,
  // so only the four successful calls count.
  EXPECT_EQ(countOf(pack.get()), 4);

  const QByteArray stored = encode(pack.get());
  auto copy = newPack();
  ASSERT_EQ(decode(copy.get(), stored), S_OK);
  EXPECT_EQ(encode(copy.get()), stored);
  EXPECT_EQ(header->Compare(nullptr), E_FAIL);

  ComPtr<IBaseData> copiedHeader, copiedCustom;
  ASSERT_EQ(copy->GetFont(copiedHeader.Put()), S_OK);
  // Time and random are in the list because the copy has to take over the stored values in place
  // of those it got when it was created.
  for (const char16_t* key : {u"dwTime", u"dwRandom", u"dwColor", u"cSize", u"strFontName", u"cCharSet"})
    EXPECT_TRUE(BaseData::IsValueEqual(copiedHeader.get(), header.get(), key, key))
        << QString::fromUtf16(key).toStdString();
  ASSERT_EQ(copiedHeader->GetData(u"pCustomData", copiedCustom.Put()), S_OK);
  INT kind = 0;
  EXPECT_EQ(copiedCustom->GetInt(u"nKind", &kind), S_OK);
  EXPECT_EQ(kind, -3);

  BYTE type = 0;
  ASSERT_EQ(copy->GetElemType(2, &type), S_OK);
  EXPECT_EQ(type, MSG_ELEM_FILE);
  EXPECT_EQ(copy->GetElemType(4, &type), E_FAIL);
  ComPtr<IIMMsgText> copiedText;
  ASSERT_EQ(copy->GetElem(0, copiedText.Put()), S_OK);
  BStr value;
  ASSERT_EQ(copiedText->GetText(value.Put()), S_OK);
  EXPECT_EQ(value.ToQString(), u"看这里"_s);
  GUID kind2;
  ComPtr<IBaseData> copiedLink;
  ASSERT_EQ(copiedText->GetExtra(&kind2, copiedLink.Put()), S_OK);
  EXPECT_EQ(kind2, linkKind);
  EXPECT_EQ(copiedLink->Compare(link.get()), S_OK);
  ComPtr<IIMMsgImage> copiedImage;
  ASSERT_EQ(copy->GetElem(1, copiedImage.Put()), S_OK);
  GUID picture;
  ASSERT_EQ(copiedImage->GetGuid(&picture), S_OK);
  // The words 1, 2, 3, 4 lie in memory as little-endian dwords. Read as a GUID, the second word
  // splits into 0002 and 0000, and the last two become the eight trailing bytes 03 00 00 00 04 00
  // 00 00.
  EXPECT_EQ(picture, "{00000001-0002-0000-0300-000004000000}"_guid);
  ComPtr<IIMMsgText> wrong;
  EXPECT_EQ(copy->GetElem(1, wrong.Put()), E_FAIL);

  EXPECT_EQ(copy->RemoveElem(0), S_OK);
  // Three parts remain after the removal, so 2 is the last valid index. The later parts move down
  // by one, which brings the image from 1 to 0.
  EXPECT_EQ(copy->RemoveElem(3), E_FAIL);
  ASSERT_EQ(copy->GetElemType(0, &type), S_OK);
  EXPECT_EQ(type, MSG_ELEM_IMAGE);
}

TEST(MsgPack, UnreadableFormsLeaveThePackReset) {
  auto source = newPack();
  ComPtr<IIMMsgText> text, empty;
  ASSERT_EQ(source->AddElem(MSG_ELEM_TEXT, text.Put()), S_OK);
  (void)text->SetText(u"x");
  const QByteArray good = encode(source.get());
  ComPtr<IIMMsgSysFace> face;
  ASSERT_EQ(source->AddElem(MSG_ELEM_TEXT, empty.Put()), S_OK);  // size 0: kept, written and read back
  const QByteArray withEmptyPart = encode(source.get());
  // Type 7 with size 2 and two bytes of content: the size lets the reader step over a part whose
  // type it does not know.
  const QByteArray unknownPart = good + QByteArray::fromHex(
                                            "07020041"
                                            "42");

  struct Case {
    const char* name;
    QByteArray bytes;
    HRESULT expected;
    LONG parts;
  };
  // The text part "x" takes 8 bytes: 3 of part header, 3 of field header and 2 for the letter.
  // Dropping 8 bytes therefore removes the part cleanly, dropping 6 leaves two bytes of its
  // header, and dropping 1 leaves four of the five bytes its size announces.
  const Case cases[] = {
      {"good", good, S_OK, 1},
      {"empty part kept", withEmptyPart, S_OK, 2},
      {"unknown part skipped", unknownPart, S_OK, 1},
      {"no parts", good.left(good.size() - 8), S_OK, 0},
      {"part header cut short", good.left(good.size() - 6), E_INVALIDARG, 0},
      {"part cut short", good.left(good.size() - 1), E_INVALIDARG, 0},
      {"bytes after the last part", good + "\x01", E_INVALIDARG, 0},
      {"wrong magic", "MSX" + good.mid(3), E_INVALIDARG, 0},
      {"header cut short", good.left(10), E_INVALIDARG, 0},
      {"empty", QByteArray(), E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = newPack();
    ComPtr<IIMMsgSysFace> leftover;
    // Puts a part into the pack before decoding, so that a count of 0 after a failure shows that
    // the old content was cleared, and a count of 1 that it was replaced and not added to.
    ASSERT_EQ(pack->AddElem(MSG_ELEM_SYSFACE, leftover.Put()), S_OK);
    EXPECT_EQ(decode(pack.get(), c.bytes), c.expected);
    EXPECT_EQ(countOf(pack.get()), c.parts);
  }
}

TEST(MsgPack, WhatDecodesEncodesToAFormThatDecodesToTheSamePack) {
  const QByteArray bare = headerOnly();
  auto source = newPack();
  ComPtr<IIMMsgText> text;
  ASSERT_EQ(source->AddElem(MSG_ELEM_TEXT, text.Put()), S_OK);
  (void)text->SetText(u"x");
  const QByteArray good = encode(source.get());
  // These inputs are accepted although saving them may give other bytes: the face index c8 is out
  // of range and is read as 0, and the odd font name has 3 bytes, one and a half UTF-16 units.
  // What has to stay the same is the form from the first save onwards.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"a plain pack", good},
      {"no parts", bare},
      {"a part of type 0 and size 0", bare + QByteArray(3, '\0')},
      {"only an unknown part", bare + QByteArray::fromHex("09010041")},
      {"only an empty text", bare + QByteArray::fromHex("010000")},
      {"a text of unknown fields", bare + QByteArray::fromHex("010300090000")},
      {"a face beyond the faces", bare + QByteArray::fromHex("020400010100c8")},
      {"odd font bytes", QByteArray("MSG") + QByteArray(21, '\0') + QByteArray::fromHex("03004100420000") +
                             QByteArray::fromHex("01070001040068006900")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = newPack();
    auto second = newPack();
    // RoundTrips also returns true for bytes that do not decode, so without this check a refused
    // case would pass without testing anything.
    ASSERT_EQ(decode(first.get(), c.bytes), S_OK);
    EXPECT_TRUE(msgpack_test::RoundTrips(first.get(), second.get(),
                                         reinterpret_cast<const std::uint8_t*>(c.bytes.constData()),
                                         std::size_t(c.bytes.size())));
  }
}

TEST(MsgPack, AStoredFaceIndexIsCheckedAsWhenSet) {
  // 95 is the last valid index and 96 the first invalid one. A stored index out of range does not
  // make decoding fail; the face then reads as 0.
  for (const auto& [stored, read] : {std::pair<BYTE, BYTE>{95, 95}, {96, 0}, {0xC8, 0}}) {
    auto face = newPack();
    const QByteArray bytes = headerOnly() + QByteArray::fromHex("020400010100") + char(stored);
    ASSERT_EQ(decode(face.get(), bytes), S_OK);
    ComPtr<IIMMsgSysFace> part;
    ASSERT_EQ(face->GetElem(0, part.Put()), S_OK);
    // Differs from every expected value, so a 0 must have been written by GetIndex.
    BYTE index = 0xFF;
    ASSERT_EQ(part->GetIndex(&index), S_OK);
    EXPECT_EQ(index, read) << int(stored);
  }
}

TEST(MsgPack, PartDecodingKeepsFieldsReadBeforeAStop) {
  auto pack = newPack();
  ComPtr<IIMMsgImage> image;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_IMAGE, image.Put()), S_OK);
  ComPtr<IBuffer> buffer;
  ASSERT_TRUE(BaseData::CreateBuffer(buffer.Put()));
  // Path "ab" (odd length: one character), then a field that runs past the end.
  const QByteArray bytes = QByteArray::fromHex(
      "020300610062"
      "0310");
  ASSERT_EQ(buffer->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())), S_OK);
  // Tag 02 with length 3 is complete and gives the path. Of the next field only the tag 03 and one
  // of the two length bytes are there, so decoding stops with an error but keeps the path, unlike
  // the pack's Decode, which resets everything.
  EXPECT_EQ(image->Decode(buffer.get()), E_INVALIDARG);
  BStr path;
  ASSERT_EQ(image->GetPath(path.Put()), S_OK);
  EXPECT_EQ(path.ToQString(), u"a"_s);
  EXPECT_EQ(image->Decode(nullptr), E_INVALIDARG);
}

}  // namespace

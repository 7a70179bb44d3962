// Decoding a wire body into a message pack. Every read is bounded by the body; picture names
// come from peers, so a local path is built only from a name that parses as a content name
// (or an identifier) with an allowed picture extension.
#include "common/guid_util.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "msg_body_format.h"
#include "msg_log.h"
#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/misc_util.h"
#include "shared/path_util.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

using namespace msgbody;

// The fields of one received picture.
struct PictureFields {
  QByteArray name;
  DWORD fileId = 0;
  DWORD serverIp = 0;
  DWORD serverPort = 0;
  BYTE type = 0;
  QByteArray key;
  // A picture that sends no such field counts as useful, since AppendDescriptor compares this with
  // 1.
  BYTE useful = 1;
  struct Server {
    DWORD ip = 0;
    WORD port = 0;
    BYTE netType = 0;
  };
  std::vector<Server> servers;
};

// Most significant byte first: 0A 00 00 01 gives 0x0A000001. On a wrong length the output keeps
// its earlier value, which for PictureFields is the default 0.
bool ReadDword(const BYTE* value, qsizetype length, DWORD& out) {
  if (length != 4) return false;  // a number of another width is not taken
  out = DWORD(value[0]) << 24 | DWORD(value[1]) << 16 | DWORD(value[2]) << 8 | value[3];
  return true;
}

// Walks the sub-fields of a picture element; false when one runs past the element.
bool ReadPicture(const BYTE* payload, qsizetype size, PictureFields& fields) {
  // The reader is shared between ForEachField and the callback, which lets the server-count case
  // below read on past its own field.
  Reader in(payload, size, true);
  return ForEachField(in, [&](BYTE tag, const BYTE* value, qsizetype length) {
    switch (tag) {
      case kPictureName:
        fields.name = QByteArray(reinterpret_cast<const char*>(value), length);
        break;
      case kPictureFileId:
        (void)ReadDword(value, length, fields.fileId);
        break;
      case kPictureServerIp:
        (void)ReadDword(value, length, fields.serverIp);
        break;
      case kPictureServerPort:
        (void)ReadDword(value, length, fields.serverPort);
        break;
      case kPictureType:
        if (length == 1) fields.type = value[0];
        break;
      case kPictureKey:
        fields.key = QByteArray(reinterpret_cast<const char*>(value), length);
        break;
      case kPictureUseful:
        if (length == 1) fields.useful = value[0];
        break;
      case kPictureServerCount: {
        // The server entries follow the count directly and are consumed here, not as fields of the
        // walk. Take(3) skips an entry's tag and two-byte length, then come 4 bytes of address, 2
        // of port and 1 of network type, so a count of 2 uses up 20 bytes. An entry cut short
        // fails the whole picture.
        if (length != 1) break;
        for (BYTE i = 0; i < value[0]; ++i) {
          PictureFields::Server server;
          if (!in.Take(3) || !in.ReadDword(server.ip) || !in.ReadWord(server.port) || !in.ReadByte(server.netType))
            return false;
          fields.servers.push_back(server);
        }
        break;
      }
      default:
        break;
    }
    return true;
  });
}

// Gives the part after the last backslash and before the last dot: a\b.c.jpg gives b.c. A dot
// inside the folder part does not count, so a.b\c gives c.
QString TitleOf(const QString& name) {
  const qsizetype slash = name.lastIndexOf(u'\\');
  const qsizetype dot = name.lastIndexOf(u'.');
  const qsizetype start = slash + 1;
  return dot >= start ? name.mid(start, dot - start) : name.mid(start);
}

QString ContentPath(const char16_t* alias, const QByteArray& digest, const QString& extension) {
  return QString::fromUtf16(alias) + StrUtil::HashToFileName(CBuffer(digest.constData(), DWORD(digest.size()))) + u'.' +
         extension;
}

// The local path of a group or discussion picture; empty when the received name is refused.
QString DescriptorPicturePath(const QString& name, BYTE type) {
  // The extension is the one part of the received name that goes into the path as text, which is
  // why it is checked before anything else.
  const QString extension = PathUtil::GetFileExt(name);
  if (!IsAllowedPictureExtension(extension)) return {};
  const QString title = TitleOf(name);
  if (type == 'A') {
    msglog::Write(2, u"TOCONFIRM", u"这个分支应该不会进来，因为都当普通图片处理了"_s);
    CBuffer bytes;
    QByteArray digest;
    // The first 16 bytes of a hexadecimal title serve as the digest. Any other title is replaced
    // by the bytes of a new GUID, so this branch yields a path whatever the title was.
    if (StrUtil::HexToBytes(title, bytes) && bytes.GetSize() >= 16)
      digest = bytes.ToByteArray().left(16);
    else
      digest = GuidToBytes(NewGuid());
    return ContentPath(u"UserDataCustomFaceRecv:", digest, extension);
  }
  GUID id;
  // Outside type 'A' the title must parse as a GUID, otherwise the name is refused.
  if (FAILED(MiscUtil::ParseGuid(title, id))) return {};
  QString hex;
  GuidUtil::GuidToString(hex, &id);
  // QByteArray::fromHex skips characters that are not hexadecimal digits, so punctuation in the
  // GUID text does not matter. The bytes follow the order of the text, not the layout of the GUID
  // structure.
  return ContentPath(u"UserDataImage:", QByteArray::fromHex(hex.toLatin1()), extension);
}

// The local path of a one-to-one picture: the received name itself, when it is a content
// name; empty otherwise.
QString PlainPicturePath(const QString& name) {
  QByteArray digest;
  QString extension;
  return ParseContentName(name, digest, extension) ? name : QString();
}

// Records what the message element has no room for: the picture's key, file number and servers.
// The path is stored as strFileName, which the encoder's FindDescriptor compares to find the
// descriptor again. If the descriptor cannot be created, the picture is left without one.
void AppendDescriptor(IBaseArray* descriptors, const PictureFields& fields, const QString& path, const GUID& id) {
  ComPtr<IBaseData> descriptor;
  if (FAILED(descriptors->CreateData(descriptor.Put())) || !descriptor) return;
  (void)descriptor->SetByte(u"cType", fields.type);
  (void)descriptor->SetDword(u"dwFileID", fields.fileId);
  (void)descriptor->SetDword(u"dwServerIp", fields.serverIp);
  (void)descriptor->SetDword(u"dwServerPort", fields.serverPort);
  (void)descriptor->SetDword(u"dwCookie", 0);
  CBuffer key(fields.key.constData(), DWORD(fields.key.size()));
  (void)descriptor->SetMem(u"bufKs", key.GetBuffer());
  (void)descriptor->SetBool(u"bUserful", fields.useful == 1);
  ComPtr<IBaseArray> servers;
  if (SUCCEEDED(descriptor->CreateArray(u"arrayServerIP", servers.Put())) && servers) {
    for (const PictureFields::Server& server : fields.servers) {
      ComPtr<IBaseData> entry;
      if (FAILED(servers->CreateData(entry.Put())) || !entry) continue;
      (void)entry->SetDword(u"dwServerIp", server.ip);
      (void)entry->SetWord(u"dwServerPort", server.port);
      (void)entry->SetByte(u"wServerNetWorkType", server.netType);
    }
  }
  (void)descriptor->SetStr(u"strFileName", BaseData::Wide(path));
  (void)descriptor->SetGuid(u"guidPic", id);
}

// Fills a pack from one body, adding elements in the order they arrive. Both pointers are borrowed
// and must outlive the decoder. Nothing is rolled back on failure, so a false result can leave the
// pack partly filled.
class BodyDecoder {
 public:
  BodyDecoder(IIMMsgPack* pack, bool withDescriptors, IBaseArray* descriptors)
      : m_pack(pack), m_withDescriptors(withDescriptors), m_descriptors(descriptors) {}

  // After the 8 skipped bytes come three DWORDs and four single font bytes, which puts the length
  // of the font name at offset 24. Numbers are read big-endian.
  bool Decode(const BYTE* body, qsizetype size) {
    if (size < kHeaderSize) return false;
    Reader in(body, size, true);
    (void)in.Take(8);  // "MSG", the format byte and word: the pack keeps its own
    DWORD time = 0, random = 0, color = 0;
    BYTE fontBytes[4] = {};
    WORD fontLength = 0;
    if (!in.ReadDword(time) || !in.ReadDword(random) || !in.ReadDword(color)) return false;
    for (BYTE& b : fontBytes)
      if (!in.ReadByte(b)) return false;
    if (!in.ReadWord(fontLength)) return false;
    const BYTE* font = in.Take(fontLength);
    if (!font) return false;
    QString fontName;
    if (fontLength == 0) {
      msglog::Assert(u"no font message?!"_s);
    } else {
      fontName = StrUtil::Utf8ToWide(reinterpret_cast<const char*>(font), fontLength);
      // Bytes that convert to no text at all are a malformed name, and the body is refused.
      if (fontName.isEmpty()) return false;
    }
    ComPtr<IBaseData> header;
    if (!BaseData::CreateData(header.Put())) return false;
    (void)header->SetDword(u"dwTime", time);
    (void)header->SetDword(u"dwRandom", random);
    (void)header->SetDword(u"dwColor", color);
    (void)header->SetByte(u"cSize", fontBytes[0]);
    (void)header->SetByte(u"cEffect", fontBytes[1]);
    (void)header->SetByte(u"cCharSet", fontBytes[2]);
    (void)header->SetByte(u"cPitchAndFamily", fontBytes[3]);
    (void)header->SetStr(u"strFontName", BaseData::Wide(fontName));
    (void)m_pack->SetFont(header.get());

    // A block of the stated length is stepped over unread; the encoder writes it with length 0.
    WORD reserved = 0;
    if (!in.ReadWord(reserved) || !in.Take(reserved)) return false;
    // Empty elements and unknown types are passed over, so they do not cost the reader the rest of
    // the message. An element that fails to decode ends the walk and fails the body.
    return ForEachField(in, [&](BYTE type, const BYTE* payload, qsizetype length) {
      if (length == 0) return true;
      switch (type) {
        case kElemText:
          return Text(payload, length);
        case kElemFace:
          return Face(payload, length);
        case kElemImage:
          return Picture(payload, length);
        default:
          return true;
      }
    });
  }

 private:
  // The pieces under tag 1 are joined into a single text element; other tags are ignored.
  bool Text(const BYTE* payload, qsizetype size) {
    ComPtr<IIMMsgText> element;
    if (FAILED(m_pack->AddElem(kElemText, element.Put())) || !element) return false;
    QString all;
    const bool ok = ForEachField(payload, size, true, [&](BYTE tag, const BYTE* value, qsizetype length) {
      if (tag != 1) return true;
      if (length == 0) msglog::Assert(u"no font message?!"_s);
      all += StrUtil::Utf8ToWide(reinterpret_cast<const char*>(value), length);
      return true;
    });
    return ok && SUCCEEDED(element->SetText(reinterpret_cast<LPCWSTR>(all.utf16())));
  }

  // Only tag 1 is used and it must be exactly one byte. The 0xFF sub-field that the encoder adds
  // to a face is ignored here.
  bool Face(const BYTE* payload, qsizetype size) {
    ComPtr<IIMMsgSysFace> element;
    if (FAILED(m_pack->AddElem(kElemFace, element.Put())) || !element) return false;
    return ForEachField(payload, size, true, [&](BYTE tag, const BYTE* value, qsizetype length) {
      if (tag != 1) return true;
      if (length != 1) return false;
      (void)element->SetIndex(value[0]);  // an index of 96 or more is refused by the part
      return true;
    });
  }

  bool Picture(const BYTE* payload, qsizetype size) {
    ComPtr<IIMMsgImage> element;
    if (FAILED(m_pack->AddElem(kElemImage, element.Put())) || !element) return false;
    PictureFields fields;
    if (!ReadPicture(payload, size, fields)) return false;
    // The id is made locally, not read from the body. The element and its descriptor get the same
    // one, which ties the two together.
    const GUID id = NewGuid();
    DWORD words[4];
    GuidWords(id, words);
    (void)element->SetGuid(words[0], words[1], words[2], words[3]);
    const QString name = port::FromCp936(fields.name);
    QString path;
    if (!m_withDescriptors) {
      path = PlainPicturePath(name);
    } else {
      // Descriptor mode needs an array to fill, so without one a body with a picture fails.
      if (!m_descriptors) return false;
      path = DescriptorPicturePath(name, fields.type);
    }
    // A refused name does not fail the message: the picture element stays, with an empty path.
    if (path.isEmpty() && !name.isEmpty()) msglog::Write(2, u"DORASSERT", u"picture name refused"_s);
    (void)element->SetPath(reinterpret_cast<LPCWSTR>(path.utf16()));
    if (m_withDescriptors) AppendDescriptor(m_descriptors, fields, path, id);
    return true;
  }

  IIMMsgPack* m_pack;
  bool m_withDescriptors;
  IBaseArray* m_descriptors;
};

// The pack is reset before the body is checked, so a missing or oversized body leaves it empty
// instead of with earlier content.
BOOL Decode(const BYTE* body, qsizetype size, IIMMsgPack* pack, bool withDescriptors, IBaseArray* descriptors) {
  if (!pack) return 0;
  (void)pack->Reset();
  if (!body || size > qsizetype(MsgUtil::kMaxBodySize)) {
    msglog::Assert(u"错误的消息包"_s);
    return 0;
  }
  return BodyDecoder(pack, withDescriptors, descriptors).Decode(body, size) ? 1 : 0;
}

}  // namespace

namespace MsgUtil {

BOOL DecodeMsgBody(const CBuffer& body, IIMMsgPack* pack) {
  return Decode(body.GetData(), body.GetData() ? qsizetype(body.GetSize()) : 0, pack, false, nullptr);
}

// The first 10 bytes are a prefix that is skipped unread: a buffer of 30 bytes passes on 20, and
// one of 10 or fewer holds no body. EncodeMsgBodyEx writes no such prefix.
BOOL DecodeMsgBodyEx(const CBuffer& buffer, IIMMsgPack* pack, IBaseArray* descriptors) {
  constexpr qsizetype kPrefix = 10;
  const BYTE* bytes = buffer.GetData();
  const qsizetype size = bytes ? qsizetype(buffer.GetSize()) : 0;
  if (size <= kPrefix) {
    if (pack) (void)pack->Reset();
    return 0;
  }
  return Decode(bytes + kPrefix, size - kPrefix, pack, true, descriptors);
}

}  // namespace MsgUtil

// Encoding a message pack into the wire body: the pack's own form (little-endian, UTF-16) is
// walked and rewritten big-endian with UTF-8 texts; pictures get their wire names and the
// single-line text old clients read.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "msg_body_format.h"
#include "msg_log.h"
#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/path_util.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

using namespace msgbody;

// The low byte comes first, so 41 00 is the letter A. An odd byte at the end is dropped: 5 bytes
// give 2 characters.
QString FromUtf16le(const BYTE* bytes, qsizetype length) {
  QString text;
  text.reserve(length / 2);
  for (qsizetype i = 0; i + 1 < length; i += 2) text.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
  return text;
}

// A UTF-16 text of the pack form as the body's UTF-8 value; an empty text is logged and gives
// an empty value, a text too long for its length field gives nothing.
std::optional<QByteArray> Utf8Value(const BYTE* bytes, qsizetype length) {
  if (length == 0) {
    msglog::Assert(u"no font message?!"_s);
    return QByteArray();
  }
  const QByteArray utf8 = StrUtil::WideToUtf8(FromUtf16le(bytes, length));
  // The length goes out as a 16-bit number, so 65535 bytes is the limit. An empty result here
  // means the conversion failed, as empty input was handled above.
  if (utf8.isEmpty() || utf8.size() > 0xFFFF) return std::nullopt;
  return utf8;
}

// Paths that split into an alias prefix and a rest need the alias-aware title function; the others
// take the plain one.
QString AliasTitle(const QString& path) {
  QString prefix, rest;
  if (PathUtil::SplitAliasPath(path, prefix, rest)) return PathUtil::GetAliasFileTitle(path);
  return PathUtil::GetFileTitle(path);
}

// Text after the last dot, without the dot: a.b.jpg gives jpg, and a path with no dot gives an
// empty string.
QString ExtensionOf(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot < 0 ? QString() : path.mid(dot + 1);
}

// Short printf-style texts (numbers and single characters only).
template <typename... Values>
QByteArray Printf(const char* format, Values... values) {
  char text[128];
  const int length = std::snprintf(text, sizeof text, format, values...);
  // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
  // error, hence the clamp to 0..127. Passing the length also keeps a zero byte written by %c,
  // which a terminated string would lose.
  return QByteArray(text, std::clamp(length, 0, int(sizeof text) - 1));
}

// Use one encoder per body: m_seenPaths collects the pictures of that body, and later pictures
// refer back to it by position.
class BodyEncoder {
 public:
  BodyEncoder(bool withDescriptors, IBaseArray* descriptors)
      : m_withDescriptors(withDescriptors), m_descriptors(descriptors) {}

  std::optional<QByteArray> Encode(const BYTE* form, qsizetype size) {
    if (size < kHeaderSize) return std::nullopt;
    Reader in(form, size, false);
    QByteArray out(reinterpret_cast<const char*>(form), 4);
    (void)in.Take(4);
    // Each DWORD is read little-endian and written big-endian, so 01 00 00 00 becomes 00 00 00 01.
    // With the 4 bytes copied before and after, the header comes to 24 bytes, which is where the
    // decoder expects the font length.
    for (int i = 0; i < 4; ++i) {
      DWORD value = 0;
      if (!in.ReadDword(value)) return std::nullopt;
      AppendDwordBe(out, value);
    }
    out.append(reinterpret_cast<const char*>(in.Take(4)), 4);

    WORD fontLength = 0;
    if (!in.ReadWord(fontLength)) return std::nullopt;
    const BYTE* font = in.Take(fontLength);
    if (!font) return std::nullopt;
    const auto fontName = Utf8Value(font, fontLength);
    if (!fontName) return std::nullopt;
    AppendWordBe(out, WORD(fontName->size()));
    out.append(*fontName);

    AppendWordBe(out, 0);  // reserved block: none written
    WORD reserved = 0;
    if (!in.ReadWord(reserved) || !in.Take(reserved)) return std::nullopt;

    const bool ok = ForEachField(in, [&](BYTE type, const BYTE* payload, qsizetype length) {
      // Empty elements and unknown types are left out of the body, while a known element that
      // cannot be converted, or does not fit, fails the whole encoding.
      if (length == 0) return true;
      std::optional<QByteArray> converted;
      switch (type) {
        case kElemText:
          converted = Text(payload, length);
          break;
        case kElemFace:
          converted = Face(payload, length);
          break;
        case kElemImage:
          converted = Picture(payload, length);
          break;
        default:
          return true;
      }
      return converted && AppendElement(out, type, *converted);
    });
    if (!ok) return std::nullopt;
    return out;
  }

 private:
  static std::optional<QByteArray> Text(const BYTE* payload, qsizetype size) {
    QByteArray out;
    const bool ok = ForEachField(payload, size, false, [&](BYTE tag, const BYTE* value, qsizetype length) {
      if (tag != 1) return true;
      const auto utf8 = Utf8Value(value, length);
      return utf8 && AppendSubField(out, 1, *utf8);
    });
    if (!ok) return std::nullopt;
    return out;
  }

  static std::optional<QByteArray> Face(const BYTE* payload, qsizetype size) {
    std::optional<BYTE> index;
    const bool ok = ForEachField(payload, size, false, [&](BYTE tag, const BYTE* value, qsizetype length) {
      if (tag != 1) return true;
      if (length != 1) return false;
      index = value[0];
      return true;
    });
    // A face without an index has nothing to send and fails the encoding. When tag 1 appears more
    // than once, the last value is kept.
    if (!ok || !index) return std::nullopt;
    QByteArray out;
    AppendSubField(out, 1, QByteArray(1, char(*index)));
    // An index beyond the table falls back to entry 0 for the 0xFF text only; sub-field 1 still
    // carries the real index. The code is sent as a letter counted from 'A', so a code of 3 is
    // written as D.
    const BYTE code = kFaceCode[*index < kFaceCount ? *index : 0];
    AppendSubField(out, 0xFF, QByteArray("\x14", 1) + char(code + 65));
    return out;
  }

  std::optional<QByteArray> Picture(const BYTE* payload, qsizetype size) {
    QString path, second;
    const bool ok = ForEachField(payload, size, false, [&](BYTE tag, const BYTE* value, qsizetype length) {
      if (tag == 2) path = FromUtf16le(value, length);
      if (tag == 3) second = FromUtf16le(value, length);
      return true;
    });
    if (!ok) return std::nullopt;
    const QByteArray secondText = port::ToCp936(second);
    // The position counts distinct paths, not pictures. For the paths a, b, a the third picture is
    // a repeat with index 0, and the list stays at two entries.
    qsizetype firstIndex = m_seenPaths.indexOf(path);
    const bool repeated = firstIndex >= 0;
    if (!repeated) {
      firstIndex = m_seenPaths.size();
      m_seenPaths.append(path);
    }
    return m_withDescriptors ? PictureWithDescriptor(path, secondText, repeated, firstIndex)
                             : PlainPicture(path, secondText, repeated, firstIndex);
  }

  static std::optional<QByteArray> PlainPicture(const QString& path, const QByteArray& second, bool repeated,
                                                qsizetype index) {
    CBuffer digest;
    // The file title must itself be a hash, because the wire name is rebuilt from it; any other
    // title fails the encoding.
    if (!StrUtil::FileNameToHash(AliasTitle(path), &digest)) return std::nullopt;
    const QByteArray name = digest.ToByteArray().toHex().toUpper() + '.' + port::ToCp936(ExtensionOf(path));
    // The first use of a path is written as 0x15, 32, the name, a length letter and the second
    // text; 'A' stands for length 0, so 3 bytes give D. A repeat is only 0x15, 4 and the letter of
    // the earlier position, A for the first path.
    QByteArray compat("\x15", 1);
    if (!repeated)
      compat += Printf("%d%d", 3, 2) + name + Printf("%c", char(65 + second.size())) + second;
    else
      compat += Printf("%d%c", 4, char(65 + index));
    QByteArray out;
    if (!AppendSubField(out, kPictureName, name) || !AppendSubField(out, 0xFF, compat)) return std::nullopt;
    return out;
  }

  // Compares the full path with strFileName and takes the first match. No match makes
  // PictureWithDescriptor, and with it the whole body, fail.
  ComPtr<IBaseData> FindDescriptor(const QString& path) const {
    UINT count = 0;
    if (!m_descriptors || FAILED(m_descriptors->GetCount(&count))) return {};
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> descriptor;
      QString name;
      if (SUCCEEDED(m_descriptors->GetData(i, descriptor.Put())) && descriptor &&
          BaseData::GetStr(descriptor.get(), u"strFileName", name) && name == path)
        return descriptor;
    }
    return {};
  }

  std::optional<QByteArray> PictureWithDescriptor(const QString& path, const QByteArray& second, bool repeated,
                                                  qsizetype index) const {
    const ComPtr<IBaseData> descriptor = FindDescriptor(path);
    if (!descriptor) return std::nullopt;
    // A number the descriptor lacks is sent as 0.
    const auto dword = [&](const char16_t* key) {
      DWORD value = 0;
      return SUCCEEDED(descriptor->GetDword(key, &value)) ? value : 0;
    };
    BYTE type = 0;
    if (FAILED(descriptor->GetByte(u"cType", &type))) type = 0;
    CBuffer key;
    (void)BaseData::GetMem(descriptor.get(), u"bufKs", key);
    const QByteArray keyBytes = key.ToByteArray();
    // The wire name is a new GUID on each call, repeats included; only the extension is taken from
    // the local path.
    const QByteArray name = port::ToCp936(NewGuid().ToString() + u'.' + ExtensionOf(path));

    QByteArray out;
    AppendSubField(out, kPictureName, name);
    static constexpr struct {
      BYTE tag;
      const char16_t* key;
    } kNumbers[] = {
        {kPictureFileId, u"dwFileID"}, {kPictureServerIp, u"dwServerIp"}, {kPictureServerPort, u"dwServerPort"}};
    for (const auto& field : kNumbers) {
      QByteArray number;
      AppendDwordBe(number, dword(field.key));
      AppendSubField(out, field.tag, number);
    }
    ComPtr<IBaseArray> servers;
    UINT serverCount = 0;
    if (FAILED(descriptor->GetArray(u"arrayServerIP", servers.Put())) || !servers ||
        FAILED(servers->GetCount(&serverCount)))
      serverCount = 0;
    // Server tags count up from kPictureFirstServer in one byte. The limit makes the last possible
    // tag 0xFE, which keeps 0xFF free for the text written at the end.
    serverCount = std::min<UINT>(serverCount, 0xFF - kPictureFirstServer);
    // The servers must follow this field directly, because ReadPicture reads them straight after
    // the count.
    AppendSubField(out, kPictureServerCount, QByteArray(1, char(serverCount)));
    for (UINT i = 0; i < serverCount; ++i) {
      ComPtr<IBaseData> server;
      DWORD ip = 0;
      WORD port = 0;
      BYTE netType = 0;
      // A server that cannot be read is still written, as zeros, since the count has already gone
      // out.
      if (SUCCEEDED(servers->GetData(i, server.Put())) && server) {
        if (FAILED(server->GetDword(u"dwServerIp", &ip))) ip = 0;
        if (FAILED(server->GetWord(u"wServerPort", &port))) port = 0;
        if (FAILED(server->GetByte(u"wServerNetWorkType", &netType))) netType = 0;
      }
      QByteArray entry;
      AppendDwordBe(entry, ip);
      AppendWordBe(entry, port);
      entry.append(char(netType));
      AppendSubField(out, BYTE(kPictureFirstServer + i), entry);
    }
    AppendSubField(out, kPictureType, QByteArray(1, char(type)));
    if (!AppendSubField(out, kPictureKey, keyBytes)) return std::nullopt;
    AppendSubField(out, kPictureUseful, QByteArray(1, char(1)));

    QByteArray compat("\x15", 1);
    if (!repeated) {
      // The key goes in as its 16 bytes in hexadecimal (32 digits), counted in the length.
      const QByteArray keyHex = keyBytes.left(16).toHex().toUpper().leftJustified(32, '0');
      // The 66 covers everything but name and second text: 0x15, the 6, three digits of length,
      // two length letters, the 1, the type, three 8-wide numbers, 32 key digits and the closing A
      // (1+1+3+2+1+1+24+32+1). A 40-byte name with no second text gives 106.
      compat += Printf("%d%3d%c%c%d%c%8x%8x%8x", 6, int(name.size() + second.size() + 66), char(65 + name.size()),
                       char(65 + second.size()), 1, char(type), dword(u"dwFileID"), dword(u"dwServerIp"),
                       dword(u"dwServerPort")) +
                keyHex + name + second + 'A';
    } else {
      // The 8 is again the fixed part: 0x15, the 7, three digits of length, two letters and the
      // closing A. A second text of 2 bytes gives 10, padded to three places. The first letter is
      // the position of the earlier picture.
      compat +=
          Printf("%d%3d%c%c", 7, int(second.size() + 8), char(65 + index), char(65 + second.size())) + second + 'A';
    }
    if (!AppendSubField(out, 0xFF, compat)) return std::nullopt;
    return out;
  }

  bool m_withDescriptors;
  IBaseArray* m_descriptors;
  // Distinct picture paths in order of first use; appending only at the end keeps earlier
  // positions valid.
  QStringList m_seenPaths;
};

// The output is released first, so a failure before the final SetData leaves it empty.
BOOL Encode(IIMMsgPack* pack, CBuffer& body, bool withDescriptors, IBaseArray* descriptors) {
  body.Release();
  if (!pack) return 0;
  // Owns the memory that bytes points into, so it has to live until the encoder has finished.
  ComPtr<IBuffer> form;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (FAILED(pack->Encode(form.Put())) || !form || FAILED(form->GetData(&bytes)) || FAILED(form->GetSize(&size)) ||
      !bytes)
    return 0;
  const auto out = BodyEncoder(withDescriptors, descriptors).Encode(bytes, qsizetype(size));
  if (!out) return 0;
  return body.SetData(out->constData(), DWORD(out->size())) ? 1 : 0;
}

}  // namespace

namespace MsgUtil {

// Each picture goes through PrepareImageFile before the pack is encoded. Its result is ignored
// here; a picture whose title is still not a hash afterwards fails in PlainPicture.
BOOL EncodeMsgBody(IIMMsgPack* pack, CBuffer& body) {
  if (pack) {
    LONG count = 0;
    (void)pack->GetElemCount(&count);
    for (LONG i = 0; i < count; ++i) {
      BYTE type = 0;
      ComPtr<IIMMsgImage> image;
      if (SUCCEEDED(pack->GetElemType(i, &type)) && type == kElemImage && SUCCEEDED(pack->GetElem(i, image.Put())) &&
          image)
        (void)PrepareImageFile(image.get());
    }
  }
  return Encode(pack, body, false, nullptr);
}

// Pictures are not prepared on this path. Each one needs a descriptor with its exact path, so a
// null array works only for a pack without pictures.
BOOL EncodeMsgBodyEx(IIMMsgPack* pack, CBuffer& body, IBaseArray* descriptors) {
  return Encode(pack, body, true, descriptors);
}

}  // namespace MsgUtil

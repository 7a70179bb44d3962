// The check of a pack before it goes to a contact: what an offline contact still receives.
#include <QFile>
#include <QTemporaryDir>

#include "kernel/messages/msg_util.h"
#include "kinds/pack_filter.h"
#include "kinds_fixture.h"
#include "port/bstr.h"

namespace kinds_test {
namespace {

using talkpane::FilterPackForContact;

// A part of a pack as the tests write and read it: text, face index or picture path, or a
// file part (type 4) that no chat sends.
struct Part {
  BYTE type;
  // Holds the text itself, a face index in decimal, or a picture path. A file part leaves it
  // empty, because Parts reads nothing back from one.
  QString value;
  // Compares type and value, so comparing two vectors of parts also checks their number and order.
  bool operator==(const Part&) const = default;
};

// Pack writes a list of parts into a pack and Parts reads it back, so a test can state a pack
// before and after the filter as plain values.
class PackFilter : public KindsFixture {
 protected:
  void SetUp() override {
    KindsFixture::SetUp();
    // Without the directory both paths would lead nowhere, and "here" could not be told from
    // "gone".
    ASSERT_TRUE(m_dir.isValid());
    QFile file(picture());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
  }
  // The one file that SetUp creates. missing() names a file in the same directory that nothing
  // writes, so the two differ just in whether the file exists.
  QString picture() const { return m_dir.filePath(QStringLiteral("here.jpg")); }
  QString missing() const { return m_dir.filePath(QStringLiteral("gone.jpg")); }

  // Adds the elements in the order of the list, which later becomes the index that Parts reads by.
  // Any type other than text, face or picture falls to the last branch and becomes a file element
  // with nothing set on it.
  static ComPtr<IIMMsgPack> Pack(const std::vector<Part>& parts) {
    ComPtr<IIMMsgPack> pack;
    EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
    for (const Part& part : parts) {
      if (part.type == MSG_ELEM_TEXT) {
        ComPtr<IIMMsgText> text;
        (void)pack->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), text.PutVoid());
        (void)text->SetText(reinterpret_cast<LPCWSTR>(part.value.utf16()));
      } else if (part.type == MSG_ELEM_SYSFACE) {
        ComPtr<IIMMsgSysFace> face;
        (void)pack->AddElem(MSG_ELEM_SYSFACE, uuidof<IIMMsgSysFace>(), face.PutVoid());
        (void)face->SetIndex(BYTE(part.value.toUInt()));
      } else if (part.type == MSG_ELEM_IMAGE) {
        ComPtr<IIMMsgImage> image;
        (void)pack->AddElem(MSG_ELEM_IMAGE, uuidof<IIMMsgImage>(), image.PutVoid());
        (void)image->SetPath(reinterpret_cast<LPCWSTR>(part.value.utf16()));
      } else {
        ComPtr<IIMMsgFile> file;
        (void)pack->AddElem(MSG_ELEM_FILE, uuidof<IIMMsgFile>(), file.PutVoid());
      }
    }
    return pack;
  }
  // The inverse of Pack: what Pack wrote must come back equal if the filter left it alone.
  static std::vector<Part> Parts(IIMMsgPack* pack) {
    std::vector<Part> parts;
    LONG count = 0;
    (void)pack->GetElemCount(&count);
    for (LONG i = 0; i < count; ++i) {
      BYTE type = 0;
      (void)pack->GetElemType(i, &type);
      BStr text;
      if (type == MSG_ELEM_TEXT) {
        ComPtr<IIMMsgText> element;
        (void)pack->GetElem(i, uuidof<IIMMsgText>(), element.PutVoid());
        (void)element->GetText(text.Put());
        parts.push_back({type, text.ToQString()});
      } else if (type == MSG_ELEM_SYSFACE) {
        ComPtr<IIMMsgSysFace> element;
        (void)pack->GetElem(i, uuidof<IIMMsgSysFace>(), element.PutVoid());
        BYTE index = 0;
        (void)element->GetIndex(&index);
        // Written as decimal again, so a face made from "14" is read back as "14" and compares
        // equal.
        parts.push_back({type, QString::number(index)});
      } else if (type == MSG_ELEM_IMAGE) {
        ComPtr<IIMMsgImage> element;
        (void)pack->GetElem(i, uuidof<IIMMsgImage>(), element.PutVoid());
        (void)element->GetPath(text.Put());
        parts.push_back({type, text.ToQString()});
      } else {
        // The type alone is kept, which matches a part written as {MSG_ELEM_FILE, {}}.
        parts.push_back({type, {}});
      }
    }
    return parts;
  }

 private:
  QTemporaryDir m_dir;
};

TEST_F(PackFilter, AnOfflineContactGetsWhatCanStillBeDelivered) {
  const Part text{MSG_ELEM_TEXT, QStringLiteral("ab")};
  const Part face{MSG_ELEM_SYSFACE, QStringLiteral("14")};
  const Part file{MSG_ELEM_FILE, {}};
  const Part here{MSG_ELEM_IMAGE, picture()};
  const Part gone{MSG_ELEM_IMAGE, missing()};
  struct Case {
    const char* name;
    bool online;
    std::vector<Part> parts;
    BOOL send;
    // A separate expectation, since it can be true while the parts stay equal: the offline case
    // with a picture that exists expects true and the same two parts.
    bool rewritten;
    std::vector<Part> after;
  };
  // A missing picture is dropped offline if something else remains, so {text, gone, face} becomes
  // {text, face}. With nothing else left, the send is refused and the pack keeps its part. Online
  // the missing picture stays, and a file part refuses the send either way.
  const Case cases[] = {
      {"text only, offline", false, {text, face}, TRUE, false, {text, face}},
      {"a picture that is gone, offline", false, {text, gone, face}, TRUE, true, {text, face}},
      {"a picture that is there, offline", false, {here, text}, TRUE, true, {here, text}},
      {"only a picture that is gone, offline", false, {gone}, FALSE, false, {gone}},
      {"a picture that is gone, online", true, {text, gone}, TRUE, false, {text, gone}},
      {"a file part", true, {text, file}, FALSE, false, {text, file}},
      {"a file part, offline", false, {file, here}, FALSE, false, {file, here}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the filter works on the pack it is given and the check
    // below reads that same object.
    const ComPtr<IIMMsgPack> pack = Pack(c.parts);
    const talkpane::PackFilterResult result = FilterPackForContact(pack.get(), c.online);
    EXPECT_EQ(result.send, c.send);
    EXPECT_EQ(result.rewroteForOffline, c.rewritten);
    EXPECT_EQ(Parts(pack.get()), c.after);
  }
  // No pack at all is answered with a refusal instead of being read.
  EXPECT_EQ(FilterPackForContact(nullptr, false).send, FALSE);
}

}  // namespace
}  // namespace kinds_test

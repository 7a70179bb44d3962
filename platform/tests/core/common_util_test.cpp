// Common's helpers: creating a class from a module file, folders and bounded texts.
#include <gtest/gtest.h>

#include <QString>

#include "common/common_util.h"
#include "interfaces/msg_pack.h"
#include "port/module.h"

using namespace Qt::StringLiterals;

namespace {

QString inProgramFolder(const QString& file) { return port::ProgramFolder() + u'/' + file; }

// Checks the pointer as well as the result, since S_OK alone would not show that an object was
// handed out.
TEST(CreateFromModule, CreatesThroughTheModulesClassObject) {
  ComPtr<IIMMsgPack> pack;
  ASSERT_EQ(CommonUtil::CreateFromModule(inProgramFolder(u"libCommon.so"_s), CLSID_MsgPack, uuidof<IIMMsgPack>(),
                                         pack.PutVoid(), nullptr),
            S_OK);
  EXPECT_TRUE(pack);
}

TEST(CreateFromModule, ReportsEachFailureByItsResult) {
  struct Case {
    QString module;
    CLSID clsid;
    HRESULT expected;
  };
  // A module that cannot be found and one without the entry point share a result; a class the
  // module does not serve has its own.
  const Case cases[] = {
      {u"no-such-module.so"_s, CLSID_MsgPack, CO_E_DLLNOTFOUND},
      {inProgramFolder(u"libzvport.so"_s), CLSID_MsgPack, CO_E_DLLNOTFOUND},  // no DllGetClassObject
      {inProgramFolder(u"libCommon.so"_s), GUID_NULL, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value, so the check below proves that a failing call clears the pointer
    // itself.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CommonUtil::CreateFromModule(c.module, c.clsid, uuidof<IUnknown>(), &object, nullptr), c.expected)
        << c.module.toStdString();
    EXPECT_EQ(object, nullptr);
  }
  // The module and class are valid here, so the missing out pointer alone causes the failure.
  EXPECT_EQ(CommonUtil::CreateFromModule(inProgramFolder(u"libCommon.so"_s), CLSID_MsgPack, uuidof<IUnknown>(), nullptr,
                                         nullptr),
            E_POINTER);
}

TEST(Folders, FolderWithoutSlash) {
  // Backslashes come back as slashes, trailing separators do not count, and the text before the
  // last remaining slash is the result. "/a//b/" loses "b" and one slash, which leaves "/a/"; a
  // name without a folder gives an empty text.
  const std::pair<QString, QString> cases[] = {
      {u"C:\\a\\b\\file.xml"_s, u"C:/a/b"_s},
      {u"C:\\a\\b\\\\"_s, u"C:/a"_s},
      {u"file.xml"_s, u""_s},
      {u"a/b/c"_s, u"a/b"_s},
      {u""_s, u""_s},
      {u"/file"_s, u""_s},
      {u"/a//b/"_s, u"/a/"_s},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(CommonUtil::GetFolderNoSlash(path), folder) << path.toStdString();
}

TEST(Folders, ProgramParentDir) {
  const QString program = port::ProgramFolder();  // no trailing '/'
  // Unlike GetFolderNoSlash, the result keeps its final slash: "/x/bin" gives "/x/".
  EXPECT_EQ(CommonUtil::GetProgramParentDir(), program.left(program.lastIndexOf(u'/') + 1));
}

// AppendText (or CopyText) on a buffer holding `start`, with a guard character at index
// `capacity` that must stay untouched.
struct TextCase {
  bool copy;
  const char16_t* start;
  int capacity;
  const char16_t* source;
  const char16_t* expected;
};

// The capacity includes the terminator. Appending "defg" to "abc" with capacity 5 leaves room for
// 5 - 1 - 3 = 1 character, so "abcd" results.
TEST(BoundedText, AppendAndCopyKeepWithinTheCapacity) {
  const TextCase cases[] = {
      {false, u"abc", 5, u"defg", u"abcd"},                                      // capacity − 1 characters at most
      {false, u"abc", 8, u"de", u"abcde"},  {false, u"abcd", 5, u"x", u"abcd"},  // already full
      {false, u"", 1, u"x", u""},           {false, u"ab", 8, nullptr, u"ab"},  {true, u"abc", 3, u"xyz", u"xy"},
      {true, u"abc", 8, u"", u""},          {true, u"abc", 0, u"xyz", u""},  // capacity 0: not even the first character
                                                                             // is written
  };
  for (const TextCase& c : cases) {
    // One place more than the largest capacity, filled with zeros, which also terminate the start
    // text copied without its own terminator.
    char16_t buffer[8 + 1] = {};
    std::char_traits<char16_t>::copy(buffer, c.start, std::char_traits<char16_t>::length(c.start));
    // With capacity 0 the guard replaces the first character of the start text, so a write to
    // index 0 would show.
    if (c.capacity < 8) buffer[c.capacity] = u'#';  // never written
    char16_t* result = c.copy ? CommonUtil::CopyText(buffer, c.capacity, c.source)
                              : CommonUtil::AppendText(buffer, c.capacity, c.source);
    EXPECT_EQ(result, buffer);
    if (c.capacity < 8) {
      EXPECT_EQ(buffer[c.capacity], u'#');
      // Takes the guard out again so that it cannot become part of the compared text.
      buffer[c.capacity] = 0;
    }
    EXPECT_EQ(QString::fromUtf16(buffer), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.start).toStdString();
  }
  // A null buffer is handed back as null instead of being written to.
  EXPECT_EQ(CommonUtil::AppendText(nullptr, 5, u"x"), nullptr);
}

// The four characters fill the buffer with no terminator, so AppendText has to stop looking at the
// capacity. It also leaves the last character in place rather than ending the text there.
TEST(BoundedText, AnUnterminatedBufferIsNotReadPastItsCapacity) {
  char16_t buffer[4] = {u'a', u'b', u'c', u'd'};
  CommonUtil::AppendText(buffer, 4, u"x");
  // The length is given because there is no terminator to stop at.
  EXPECT_EQ(QString::fromUtf16(buffer, 4), u"abcd"_s);
}

}  // namespace

/*
 * Exercises the CsCmd helpers on data objects built in memory: making a request, turning a reply
 * into a code, a message and a result object, and gathering uins from an array. The helpers return
 * raw interface pointers that carry a reference, which the tests put into a ComPtr before going
 * on, so that a failed assertion does not leak them. The last test covers the service lookup when
 * no core is present.
 */
#include <gtest/gtest.h>

#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace {

// Takes over the reference raw already carries without adding one, so the ComPtr's release is the
// matching one.
template <typename T>
ComPtr<T> adopt(T* raw) {
  return ComPtr<T>::Adopt(raw);
}

TEST(CsCmd, MakeCmdDataHoldsExactlyTheTwoWords) {
  IBaseData* raw = nullptr;
  ASSERT_TRUE(CsCmd::MakeCmdData(18, 31, &raw));
  const auto request = adopt(raw);
  INT count = 0;
  ASSERT_EQ(request->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  WORD command = 0, sub = 0;
  ASSERT_EQ(request->GetWord(u"wCsCmdNo:", &command), S_OK);
  ASSERT_EQ(request->GetWord(u"wSubCmdNo:", &sub), S_OK);
  EXPECT_EQ(command, 18);
  EXPECT_EQ(sub, 31);
  EXPECT_FALSE(CsCmd::MakeCmdData(1, 2, nullptr));
}

TEST(CsCmd, SetCallbackResultDefaultsAndCopies) {
  EXPECT_EQ(CsCmd::SetCallbackResult(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);

  IBaseData* raw = nullptr;
  ASSERT_TRUE(BaseData::CreateData(&raw));
  const auto reply = adopt(raw);
  DWORD code = 0;
  BStr message;
  IBaseData* resultRaw = nullptr;
  ASSERT_EQ(CsCmd::SetCallbackResult(reply.get(), &code, message.Put(), &resultRaw), S_OK);
  const auto result = adopt(resultRaw);
  // With no dwRetCode in the reply the code becomes 0xFFFFFFFF, not 0, so a missing code cannot
  // pass for a zero one.
  EXPECT_EQ(code, 0xFFFFFFFFu);
  EXPECT_TRUE(message.IsNull());
  BStr prompt;
  ASSERT_EQ(result->GetStr(u"@CallbackResult_strFailPrompt", prompt.Put()), S_OK);
  EXPECT_EQ(prompt.ToQString(), QString());
  // The prompt is present but empty, while the message above stays null: the two kinds of nothing
  // are kept apart.
  EXPECT_FALSE(prompt.IsNull());

  ASSERT_EQ(reply->SetDword(u"dwRetCode", 5), S_OK);
  ASSERT_EQ(reply->SetStr(u"strRetMsg", u"busy"), S_OK);
  ASSERT_EQ(CsCmd::SetCallbackResult(reply.get(), &code, message.Put(), nullptr), S_OK);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(message.ToQString(), u"busy"_s);
}

TEST(CsCmd, CollectUins) {
  IBaseArray* raw = nullptr;
  ASSERT_TRUE(BaseData::CreateArray(&raw));
  const auto items = adopt(raw);
  IBaseArray* out = nullptr;
  ASSERT_EQ(CsCmd::CollectUins(items.get(), &out), S_OK);
  auto empty = adopt(out);
  // Starts at 9 so that a call which leaves count unwritten cannot pass as zero.
  UINT count = 9;
  ASSERT_EQ(empty->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // An out pointer that already holds an array is refused.
  IBaseArray* held = empty.get();
  EXPECT_EQ(CsCmd::CollectUins(items.get(), &held), E_INVALIDARG);

  // The item for 0 gets no dwUin at all. It still yields an entry with the value 0, so the results
  // {10001, 0} keep the positions of the items.
  for (DWORD uin : {10001u, 0u}) {
    IBaseData* item = nullptr;
    ASSERT_EQ(items->CreateData(&item), S_OK);
    if (uin) {
      ASSERT_EQ(item->SetDword(u"dwUin", uin), S_OK);
    }
    item->Release();
  }
  out = nullptr;
  ASSERT_EQ(CsCmd::CollectUins(items.get(), &out), S_OK);
  const auto uins = adopt(out);
  ASSERT_EQ(uins->GetCount(&count), S_OK);
  ASSERT_EQ(count, 2u);
  DWORD first = 0, second = 1;
  ASSERT_EQ(uins->GetDword(0, &first), S_OK);
  ASSERT_EQ(uins->GetDword(1, &second), S_OK);
  EXPECT_EQ(first, 10001u);
  EXPECT_EQ(second, 0u);
}

TEST(CsCmd, LookUpsWithoutCoreFailAndLeaveOutUntouched) {
  void* service = reinterpret_cast<void*>(0x1);
  EXPECT_FALSE(CsCmd::GetService(CsCmd::IID_ICSSender, &service));
  EXPECT_EQ(service, reinterpret_cast<void*>(0x1));
}

}  // namespace

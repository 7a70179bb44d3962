// The application's and the threads' locale identifiers.
#include <gtest/gtest.h>

#include <thread>

#include "common/locale_util.h"

namespace {

// Checks that the application's locale identifier is stored whatever its value, with the return
// value only telling whether the system knows it, while a thread's identifier is refused when
// unknown and is seen by that thread alone. Both tests put back the value they found, since later
// tests in the process share it.
TEST(AppLocale, KeepsAnyIdentifierAndTellsWhetherItIsKnown) {
  const LocaleUtil::LocaleId before = LocaleUtil::GetAppLocale();
  EXPECT_TRUE(LocaleUtil::SetAppLocale(0x0804));
  EXPECT_EQ(LocaleUtil::GetAppLocale(), 0x0804u);
  EXPECT_FALSE(LocaleUtil::SetAppLocale(0x7777));
  EXPECT_EQ(LocaleUtil::GetAppLocale(), 0x7777u);   // stored although not valid
  EXPECT_FALSE(LocaleUtil::SetAppLocale(0x10804));  // a sort order the system does not offer
  LocaleUtil::SetAppLocale(before);
}

TEST(ThreadLocale, SetPerThreadAndRefusedWhenUnknown) {
  const LocaleUtil::LocaleId initial = LocaleUtil::GetThreadLocaleId();
  EXPECT_NE(initial, 0u);
  EXPECT_FALSE(LocaleUtil::SetThreadLocaleId(0x7777));
  EXPECT_EQ(LocaleUtil::GetThreadLocaleId(), initial);

  LocaleUtil::LocaleId seenByOther = 0;
  std::thread other([&] {
    EXPECT_TRUE(LocaleUtil::SetThreadLocaleId(0x0411));
    seenByOther = LocaleUtil::GetThreadLocaleId();
  });
  // The join comes before seenByOther is read, so the plain variable needs no lock.
  other.join();
  EXPECT_EQ(seenByOther, 0x0411u);
  EXPECT_EQ(LocaleUtil::GetThreadLocaleId(), initial);

  EXPECT_TRUE(LocaleUtil::SetThreadLocaleId(0x0404));
  EXPECT_EQ(LocaleUtil::GetThreadLocaleId(), 0x0404u);
  EXPECT_TRUE(LocaleUtil::SetThreadLocaleId(initial));
}

}  // namespace

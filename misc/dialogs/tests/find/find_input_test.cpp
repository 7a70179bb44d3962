/*
 * Checks how the find window's input becomes search criteria, and how found entries are cut into
 * pages. Year-dependent functions take the year as an argument, so the expected ranges are fixed.
 * A condition that was not chosen must be missing from the criteria, not sent as zero, which is
 * why the tests ask for the raw fields.
 */
#include <gtest/gtest.h>

#include "find/find_input.h"
#include "find/result_pages.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;

namespace {

// The choices count back from the given year: index 2 runs from five to two years before, 2007 to
// 2010 for 2012. In 1913 index 3 would run from 1903 to 1907, and both ends are raised to 1910.
TEST(FindInputTest, TheYearsListInAFixedYear) {
  const struct {
    int index;
    int year;
    std::optional<StockYears> years;
  } cases[] = {
      {0, 2012, std::nullopt},
      {1, 2012, StockYears{2011, 2012}},
      {2, 2012, StockYears{2007, 2010}},
      {3, 2012, StockYears{2002, 2006}},
      {4, 2012, StockYears{1991, 2002}},
      {5, 2012, std::nullopt},
      // Never a year below 1910.
      {3, 1913, StockYears{1910, 1910}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(StockYearsOf(c.index, c.year), c.years);
  }
}

TEST(FindInputTest, NameCriteriaCarryOnlyTheChosenConditions) {
  const auto any = NameCriteria(u"张三"_s, 0, 0, 2012);
  EXPECT_EQ(BaseData::ReadByte(any.get(), u"cSearchType"), 1);
  EXPECT_EQ(BaseData::ReadStr(any.get(), u"name"), u"张三"_s);
  BYTE sex = 0;
  WORD year = 0;
  // The getters must fail here; a value of 0 would hide whether the field was sent.
  EXPECT_TRUE(FAILED(any->GetByte(u"sex", &sex)));
  EXPECT_TRUE(FAILED(any->GetWord(u"years_min", &year)));

  const auto chosen = NameCriteria(u"李四"_s, 2, 2, 2012);
  EXPECT_EQ(BaseData::ReadByte(chosen.get(), u"sex"), 2);
  EXPECT_EQ(BaseData::ReadWord(chosen.get(), u"years_min"), 2007);
  EXPECT_EQ(BaseData::ReadWord(chosen.get(), u"years_max"), 2010);
}

TEST(FindInputTest, CityCriteriaByAreaSexAndAgeRange) {
  const struct {
    DWORD area;
    int sex;
    int age;
    std::optional<DWORD> city;
    std::optional<BYTE> sentSex;
    // Age index 4 ends at 45 and index 5 starts there, with 65535 as its open end. Index 6 lies
    // beyond the list and sets no range.
    std::optional<std::pair<WORD, WORD>> ages;
  } cases[] = {
      {0, 0, 0, std::nullopt, std::nullopt, std::nullopt},
      {440300, 1, 1, 440300, 1, std::pair<WORD, WORD>{0, 19}},
      {110000, 2, 4, 110000, 2, std::pair<WORD, WORD>{36, 45}},
      {0, 0, 5, std::nullopt, std::nullopt, std::pair<WORD, WORD>{45, 65535}},
      {0, 0, 6, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    const auto criteria = CityCriteria(c.area, c.sex, c.age);
    ASSERT_TRUE(criteria);
    EXPECT_EQ(BaseData::ReadByte(criteria.get(), u"cSearchType"), 2);
    DWORD city = 0;
    BYTE sex = 0;
    WORD youngest = 0;
    WORD oldest = 0;
    EXPECT_EQ(SUCCEEDED(criteria->GetDword(u"city", &city)) ? std::optional(city) : std::nullopt, c.city);
    EXPECT_EQ(SUCCEEDED(criteria->GetByte(u"sex", &sex)) ? std::optional(sex) : std::nullopt, c.sentSex);
    // Counts as a range only with both ends present.
    const bool aged =
        SUCCEEDED(criteria->GetWord(u"age_min", &youngest)) && SUCCEEDED(criteria->GetWord(u"age_max", &oldest));
    EXPECT_EQ(aged ? std::optional(std::pair{youngest, oldest}) : std::nullopt, c.ages);
  }
}

// Blanks around the account are dropped, and blanks alone count as empty; a refused account comes
// back as an empty text.
TEST(FindInputTest, AccountsAreTrimmedLowerCasedAndChecked) {
  const struct {
    QString typed;
    InputCheck check;
    QString account;
  } cases[] = {
      {u"   "_s, InputCheck::Empty, {}},
      {u" 10001 "_s, InputCheck::Ok, u"10001"_s},
      {u"Some.One@Example.COM"_s, InputCheck::Ok, u"some.one@example.com"_s},
      {u"100a1"_s, InputCheck::NotCorrect, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const AccountInput input = CheckAccount(c.typed);
    EXPECT_EQ(input.check, c.check);
    EXPECT_EQ(input.account, c.account);
  }
}

// Unlike an account, a number is not trimmed: a leading blank is refused. The greatest accepted is
// 4294967295, 2^32 - 1, and the 48 nines would not fit 64 bits either.
TEST(FindInputTest, GroupNumbersAreDigitsOfAThirtyTwoBitGroup) {
  const struct {
    QString typed;
    InputCheck check;
    DWORD group;
  } cases[] = {
      {u""_s, InputCheck::Empty, 0},
      {u"12345"_s, InputCheck::Ok, 12345},
      {u" 12345"_s, InputCheck::NotCorrect, 0},
      {u"12a"_s, InputCheck::NotCorrect, 0},
      {u"0"_s, InputCheck::NotCorrect, 0},
      {u"4294967295"_s, InputCheck::Ok, 4294967295u},
      // Longer numbers would be cut to 32 bits and name another group.
      {u"4294967296"_s, InputCheck::NotCorrect, 0},
      {QString(48, u'9'), InputCheck::NotCorrect, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const GroupNumberInput input = CheckGroupNumber(c.typed);
    EXPECT_EQ(input.check, c.check);
    EXPECT_EQ(input.group, c.group);
  }
}

// Entries with consecutive ids from `first`, so Entries(120, 5) is the third page of Entries(100,
// 25).
std::vector<FoundEntry> Entries(DWORD first, int count) {
  std::vector<FoundEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({first + DWORD(i), 0});
  return entries;
}

TEST(ResultPagesTest, TwentyFiveResultsMakeThreePages) {
  ResultPages pages;
  pages.reset(Entries(100, 25));
  EXPECT_EQ(pages.PageCount(), 3);
  EXPECT_EQ(pages.TurnTo(0), Entries(100, 10));
  EXPECT_FALSE(pages.HasPrevious());
  EXPECT_TRUE(pages.HasNext());
  EXPECT_EQ(pages.TurnTo(2), Entries(120, 5));
  EXPECT_TRUE(pages.HasPrevious());
  EXPECT_FALSE(pages.HasNext());
  // No results still make one page.
  pages.reset({});
  EXPECT_EQ(pages.PageCount(), 1);
  EXPECT_TRUE(pages.TurnTo(0).empty());
}

TEST(ResultPagesTest, EntriesWithoutDetailsLeaveThePageAndForGroupsTheResult) {
  ResultPages pages;
  pages.reset(Entries(1, 11));
  (void)pages.TurnTo(0);
  // Works on the page turned to before, ids 1 to 10. With false, id 3 leaves the page but still
  // counts in the total; with true, id 4 leaves both, and ten entries fit one page.
  pages.DropWithout([](DWORD id) { return id != 3; }, false);
  EXPECT_EQ(pages.PageEntries().size(), 9u);
  EXPECT_EQ(pages.Total(), 11);
  pages.DropWithout([](DWORD id) { return id != 4; }, true);
  EXPECT_EQ(pages.Total(), 10);
  EXPECT_EQ(pages.PageCount(), 1);
}

}  // namespace

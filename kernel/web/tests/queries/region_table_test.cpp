// The region table: nothing is known before a load, a missing file is tried again, and a
// loaded table answers names, full names and sub-area lists.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "array_values.h"
#include "kernel/web/misc_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
using queries_test::Values;

namespace {

// Builds one record per area, with the code under "n" and the name under "v", packs the array and
// writes the bytes as they are. A failure at any step returns false, and so does a short write.
// The file closes when the function returns, so the loader that runs next sees all of it.
bool WriteTable(const QString& path, const std::vector<std::pair<DWORD, QString>>& areas) {
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put())) return false;
  for (const auto& [code, name] : areas) {
    ComPtr<IBaseData> area;
    if (FAILED(array->CreateData(area.Put()))) return false;
    area->SetDword(u"n", code);
    area->SetStr(u"v", BaseData::Wide(name));
  }
  ComPtr<IBuffer> packed;
  BYTE* data = nullptr;
  DWORD size = 0;
  QFile file(path);
  return SUCCEEDED(array->SaveToBuffer(packed.Put())) && SUCCEEDED(packed->GetData(&data)) &&
         SUCCEEDED(packed->GetSize(&size)) && file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(data), size) == qint64(size);
}

}  // namespace

// One test: the table is loaded once per process.
TEST(RegionTable, LoadsOnceAndAnswersFromTheTable) {
  // Must outlive every load below, because the alias "platformmisc:" points into this folder. The
  // alias may be left from earlier use in the process, so it is removed first and the result of
  // that is ignored.
  QTemporaryDir dir;
  (void)StorageBase::FileView::DeleteFileView(u"platformmisc:"_s);
  ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, dir.path(), u"platformmisc:"_s, 0, 0));

  // No file yet: nothing is known, and Taiwan still lists itself.
  EXPECT_FALSE(MiscUtilKernel::LoadRegionTable());
  EXPECT_EQ(MiscUtilKernel::GetAreaName(110000), QString());
  ComPtr<IBaseArray> list;
  // With no table the top-level list is empty, and an empty list counts as failure.
  EXPECT_FALSE(MiscUtilKernel::GetSubAreaList(0, list.Put()));
  ASSERT_TRUE(MiscUtilKernel::GetSubAreaList(710000, list.Put()));
  EXPECT_EQ(Values(list.get()), std::vector<DWORD>{710000});

  // The rows are out of order on purpose, with 440000 before 110000, so the sorted lists below
  // can't come from file order. The last two rows test an extreme code and an empty name; neither
  // may appear in the top-level list.
  ASSERT_TRUE(WriteTable(dir.filePath(u"region.dat"_s), {{440000, u"广东省"_s},
                                                         {440100, u"广州市"_s},
                                                         {110000, u"北京市"_s},
                                                         {110100, u"北京市"_s},
                                                         {440300, u"旧名"_s},
                                                         {440300, u"深圳市"_s},  // the second name wins
                                                         {440305, u"南山区"_s},
                                                         {0xFFFFFFFF, u"无"_s},
                                                         {320000, QString()}}));
  EXPECT_FALSE(MiscUtilKernel::IsAreaCodeValid(440000));  // not loaded by this call
  EXPECT_TRUE(MiscUtilKernel::LoadRegionTable());
  EXPECT_TRUE(MiscUtilKernel::IsAreaCodeValid(440000));
  EXPECT_TRUE(MiscUtilKernel::IsAreaCodeValid(440305));
  // The row is in the file, but an area with an empty name counts as unknown.
  EXPECT_FALSE(MiscUtilKernel::IsAreaCodeValid(320000));

  // A full name joins the province and the city: 440100 takes 440000's name and then its own. For
  // 110100 both names are equal, so the name appears once. 440305 is cut back to its city 440300,
  // leaving its own name out. 450100 has no row and gives an empty text.
  const std::pair<DWORD, QString> fullNames[] = {{440100, u"广东省广州市"_s},
                                                 {110100, u"北京市"_s},
                                                 {440305, u"广东省深圳市"_s},
                                                 {440000, u"广东省"_s},
                                                 {450100, QString()}};
  for (const auto& [code, text] : fullNames) EXPECT_EQ(MiscUtilKernel::GetAreaFullName(code), text) << code;
  EXPECT_EQ(MiscUtilKernel::GetAreaName(440300), u"深圳市"_s);

  ASSERT_TRUE(MiscUtilKernel::GetSubAreaList(0, list.Put()));
  // Parent 0 lists the codes that end in four zeros, in ascending order.
  EXPECT_EQ(Values(list.get()), (std::vector<DWORD>{110000, 440000}));
  ASSERT_TRUE(MiscUtilKernel::GetSubAreaList(440000, list.Put()));
  // 440300 appears once although the file holds it twice, and 440305 is left out because it
  // belongs one level further down.
  EXPECT_EQ(Values(list.get()), (std::vector<DWORD>{440100, 440300}));
  EXPECT_FALSE(MiscUtilKernel::GetSubAreaList(440100, list.Put()));
  // The list still held the previous answer before this call; a failed call must leave it empty
  // and not stale.
  EXPECT_FALSE(list);
  EXPECT_FALSE(MiscUtilKernel::GetSubAreaList(0, nullptr));

  // The packing script's output, when a developer points the test at one.
  if (const QByteArray packed = qgetenv("ZV_PACKED_REGION_TABLE"); !packed.isEmpty()) {
    QFile file(QString::fromLocal8Bit(packed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ComPtr<IBaseArray> areas;
    ASSERT_TRUE(BaseData::CreateArray(areas.Put()));
    // The array reads from the memory of bytes, so bytes has to stay alive during the call.
    ASSERT_EQ(areas->LoadFromBytes(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData())), S_OK);
    ComPtr<IBaseData> first;
    ASSERT_EQ(areas->GetData(0, first.Put()), S_OK);
    QString name;
    EXPECT_TRUE(BaseData::GetStr(first.get(), u"v", name));
    // The packed table has to begin with this area, its name under the same "v" key that
    // WriteTable uses.
    EXPECT_EQ(name, u"北京市"_s);
  }
}

TEST(DisplayCodes, GenderAndListMappings) {
  // Values other than 1 and 2 share index 2.
  const std::pair<BYTE, int> genders[] = {{1, 0}, {2, 1}, {0, 2}, {7, 2}};
  for (const auto& [gender, index] : genders) EXPECT_EQ(MiscUtilKernel::GenderToIndex(gender), index);
  // The way back turns index 2 and unknown indexes into 0, so a gender of 7 returns as 0 after
  // both mappings.
  const std::pair<int, BYTE> indexes[] = {{0, 1}, {1, 2}, {2, 0}, {-1, 0}};
  for (const auto& [index, gender] : indexes) EXPECT_EQ(MiscUtilKernel::IndexToGender(index), gender);
  // Values up to 119 are kept; from 120 on they become 0, not the nearest limit.
  const std::pair<BYTE, BYTE> ranges[] = {{0, 0}, {1, 1}, {119, 119}, {120, 0}, {255, 0}};
  for (const auto& [value, kept] : ranges) EXPECT_EQ(MiscUtilKernel::CheckByteRange(value), kept);
  // The codes don't follow the index order: index 2 means code 4, and code 3 sits last at index 4.
  // Both directions are checked against this one array.
  const DWORD codes[] = {1, 2, 4, 5, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ContactUtil::MapIndexToCode(i), codes[i]);
    EXPECT_EQ(ContactUtil::MapCodeToIndex(codes[i]), i);
  }
  // Values outside the table fall back to its first pair, index 0 and code 1.
  EXPECT_EQ(ContactUtil::MapIndexToCode(5), 1u);
  EXPECT_EQ(ContactUtil::MapCodeToIndex(0), 0);
  EXPECT_EQ(ContactUtil::MapCodeToIndex(6), 0);
}

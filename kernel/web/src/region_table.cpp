// The process-wide table of area names and the provinces' cities, read from the packed array
// in "platformmisc:region.dat".
#include <map>
#include <set>

#include "interfaces/storage_file.h"
#include "kernel/web/misc_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr DWORD kTaiwan = 710000;

void Assert(const char16_t* text) { ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", text); }

// Codes have six digits in pairs: 440000 is a province and 440300 a city in it. The children map
// lists provinces under key 0 and cities under their province, so 440300 is filed under 440300 -
// 300 = 440000.
struct RegionTable {
  std::map<DWORD, QString> names;
  std::map<DWORD, std::set<DWORD>> children;
  bool loaded = false;

  void Add(DWORD code, const QString& name) {
    if (names.count(code)) Assert(u"duplicate area key");
    // After a duplicate the later name wins; the sets hold the code once in either case.
    names[code] = name;
    if (code % 10000 == 0)
      children[0].insert(code);
    else if (code % 100 == 0)
      children[code - code % 10000].insert(code);
    else
      Assert(u"现在木有这个吧？！");
  }
  QString NameOf(DWORD code) const {
    const auto it = names.find(code);
    return it == names.end() ? QString() : it->second;
  }
};

RegionTable& Table() {
  static RegionTable table;
  return table;
}

}  // namespace

namespace MiscUtilKernel {

// Reads the file once. The loaded flag is set only at the end, so a failed attempt is tried again
// at the next call.
BOOL LoadRegionTable() {
  RegionTable& table = Table();
  if (table.loaded) return TRUE;
  ComPtr<IBaseArray> areas;
  if (!BaseData::CreateArray(areas.Put()) || !areas) return FALSE;
  ComPtr<IFile> file;
  if (!StorageBase::File::CreateFileW(u"platformmisc:region.dat"_s, FileOpen::Read | FileOpen::ShareRead, file.Put()) ||
      !file) {
    Assert(u"pFile==NULL");
    return FALSE;
  }
  ComPtr<IBuffer> bytes;
  if (FAILED(file->ReadAll(bytes.Put())) || !bytes || FAILED(areas->LoadFromBuffer(bytes.get()))) return FALSE;
  UINT count = 0;
  if (FAILED(areas->GetCount(&count))) return FALSE;
  table.names.clear();
  table.children.clear();
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> area;
    if (FAILED(areas->GetData(i, area.Put())) || !area) continue;
    DWORD code = 0xFFFFFFFF;
    QString name;
    if (FAILED(area->GetDword(u"n", &code))) code = 0xFFFFFFFF;
    (void)BaseData::GetStr(area.get(), u"v", name);
    // 0xFFFFFFFF marks a code that could not be read. Such a record, or one without a name, is
    // skipped and the rest still load.
    if (code == 0xFFFFFFFF || name.isEmpty()) continue;
    table.Add(code, name);
  }
  table.loaded = true;
  return TRUE;
}

// Does not load the table itself: until LoadRegionTable has succeeded, the answer is FALSE for
// every code.
BOOL IsAreaCodeValid(DWORD code) { return Table().names.count(code) != 0; }

QString GetAreaName(DWORD code) {
  if (!LoadRegionTable()) return {};
  return Table().NameOf(code);
}

// Joins province and city. For 440300 the parts are the names of 440000 and 440300. For 440000
// both lookups give the same name, which is added only once.
QString GetAreaFullName(DWORD code) {
  if (!LoadRegionTable()) return {};
  const RegionTable& table = Table();
  QString text = table.NameOf(code - code % 10000);
  if (const QString city = table.NameOf(code - code % 100); !city.isEmpty() && city != text) text += city;
  return text;
}

// Code 0 lists the provinces, in ascending order like every list taken from the table. An array
// already in *out is released and replaced, so *out must be null or a valid reference on entry; on
// TRUE the caller owns the new one.
BOOL GetSubAreaList(DWORD code, IBaseArray** out) {
  // This area is answered as its own single entry, without needing the table.
  if (code == kTaiwan) {
    ComPtr<IBaseArray> single;
    if (!out || !BaseData::CreateArray(single.Put()) || !single || FAILED(single->AddDword(kTaiwan))) return FALSE;
    if (*out) (*out)->Release();
    *out = single.Detach();
    return TRUE;
  }
  if (!LoadRegionTable()) return FALSE;
  if (!out) {
    Assert(u"NULL");
    return FALSE;
  }
  if (*out) {
    (*out)->Release();
    *out = nullptr;
  }
  const auto it = Table().children.find(code);
  // A city has no entry of its own in the map and ends here with FALSE.
  if (it == Table().children.end()) return FALSE;
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put()) || !list) return FALSE;
  for (DWORD child : it->second) (void)list->AddDword(child);
  *out = list.Detach();
  return TRUE;
}

}  // namespace MiscUtilKernel

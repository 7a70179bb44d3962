// Packed forms from arbitrary bytes: the readers must refuse bad input cleanly, and
// whatever they accept must pack and read back to the same form.
#include <cstdlib>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace {

QByteArray Pack(IBaseData* data) {
  ComPtr<IBuffer> out;
  if (FAILED(data->SaveToBuffer(out.Put()))) std::abort();
  BYTE* bytes = nullptr;
  DWORD size = 0;
  (void)out->GetData(&bytes);
  (void)out->GetSize(&size);
  return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IBaseData> object;
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateData(object.Put()) || !BaseData::CreateArray(array.Put())) return 0;
  (void)array->LoadFromBytes(DWORD(size), data);
  if (SUCCEEDED(object->LoadFromBytes(DWORD(size), data))) {
    const QByteArray packed = Pack(object.get());
    ComPtr<IBaseData> again;
    if (!BaseData::CreateData(again.Put())) return 0;
    if (FAILED(again->LoadFromBytes(DWORD(packed.size()), reinterpret_cast<const BYTE*>(packed.constData()))))
      std::abort();
    if (Pack(again.get()) != packed) std::abort();
  }
  return 0;
}

// The text form from arbitrary UTF-16 text, read as an object and as an array.
#include <cstring>
#include <vector>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char16_t> text(size / 2 + 1, u'\0');
  std::memcpy(text.data(), data, size / 2 * 2);
  ComPtr<IBaseData> object;
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateData(object.Put()) || !BaseData::CreateArray(array.Put())) return 0;
  (void)object->LoadText(text.data());
  (void)array->LoadText(text.data());
  // Whatever was read can be packed.
  ComPtr<IBuffer> packed;
  (void)object->SaveToBuffer(packed.Put());
  (void)array->SaveToBuffer(packed.Put());
  return 0;
}

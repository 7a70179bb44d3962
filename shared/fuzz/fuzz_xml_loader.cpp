// XML documents from arbitrary bytes, converted into data objects.
#include <QByteArray>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/xml_util.h"

// Parses the input first and converts only a document that parsed; the conversion's result is
// ignored, so a refused one still ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmlUtil::XmlDocument document;
  if (!XmlUtil::ParseDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &document)) return 0;
  ComPtr<IBaseData> object;
  if (!BaseData::CreateData(object.Put())) return 0;
  (void)BaseData::XmlNodeToData(document.root, object.get());
  return 0;
}

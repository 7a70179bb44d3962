#include "display/send_file_text.h"

#include "port/wformat.h"
#include "storage/config.h"

namespace talkpane {

QString SendFileText(const QString& key, const QStringList& args) {
  const QString format = DOR::LoadStringW(key);
  // A text that is no such format is shown as it stands, never converted on its own.
  return port::FormatTexts(format, args).value_or(format);
}

}  // namespace talkpane

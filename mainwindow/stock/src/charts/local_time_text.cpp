// Local time texts of the stock lists.
#include "charts/local_time_text.h"

#include <cwchar>

#include "port/local_time.h"

namespace stockcharts {

QString FormatLocalTime(const wchar_t* format, INT64 time) {
  if (!format) return {};
  const std::optional<std::tm> local = port::LocalTime(time);
  if (!local) return {};
  wchar_t text[128];
  // wcsftime returns 0 when the text and its terminator do not fit the buffer, whose contents are
  // then unspecified, so it is read only for a nonzero length.
  const size_t length = std::wcsftime(text, std::size(text), format, &*local);
  return length == 0 ? QString() : QString::fromWCharArray(text, int(length));
}

}  // namespace stockcharts

/*
 * Loads libcurl at run time and fills a table with the entry points that transfers use. LoadCurl
 * runs Load once and keeps its answer, so a failure is remembered too and not tried again.
 */
#include "curl_api.h"

#include <QString>

#include "port/module.h"
#include "shared/text_log.h"

namespace {

// Runtime packages install this versioned name; the bare "libcurl.so" normally comes only with
// development files.
constexpr char kLibrary[] = "libcurl.so.4";

template <typename Fn>
bool Resolve(const port::Module& library, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(library.Symbol(name));
  return entry != nullptr;
}

const CurlApi* Load() {
  QString error;
  // Kept for the life of the process: transfers may run until it ends.
  static port::Module* library = port::Module::Load(QString::fromLatin1(kLibrary), &error).release();
  static CurlApi api;
  CURLcode (*globalInit)(long) = nullptr;
  // The chain stops at the first missing symbol, so global initialisation below runs only with a
  // complete table.
  const bool complete = library && Resolve(*library, "curl_global_init", globalInit) &&
                        Resolve(*library, "curl_easy_init", api.easy_init) &&
                        Resolve(*library, "curl_easy_cleanup", api.easy_cleanup) &&
                        Resolve(*library, "curl_easy_reset", api.easy_reset) &&
                        Resolve(*library, "curl_easy_perform", api.easy_perform) &&
                        Resolve(*library, "curl_easy_setopt", api.easy_setopt) &&
                        Resolve(*library, "curl_easy_getinfo", api.easy_getinfo) &&
                        Resolve(*library, "curl_slist_append", api.slist_append) &&
                        Resolve(*library, "curl_slist_free_all", api.slist_free_all);
  if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    TextLog::Write(
        TextLog::kNormal, u"Http",
        QStringLiteral("cannot use libcurl: ") + (error.isEmpty() ? QStringLiteral("entry points missing") : error));
    return nullptr;
  }
  return &api;
}

}  // namespace

const CurlApi* LoadCurl() {
  // C++ initialises a local static once and makes other threads wait meanwhile, so two workers
  // starting together cannot both run the global initialisation.
  static const CurlApi* const api = Load();
  return api;
}

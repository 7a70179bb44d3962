// libcurl's entry points, loaded the first time a transfer runs: linking the library would
// load it and the eighteen libraries it needs (TLS, Kerberos, LDAP, SSH) at every start of the
// client, before its first window.
#pragma once

#include <curl/curl.h>

struct CurlApi {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library, loaded and initialised once, or null when it cannot be loaded (logged once).
const CurlApi* LoadCurl();

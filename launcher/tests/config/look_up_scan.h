// What the sources ask the platform core for, found by reading them: the services and objects
// they look up, the extension points whose agents they call, and the points they register
// sinks on at run time.
//
// A look-up names its interface in one of a few ways the scan reads: a template argument
// (`FindService<IFoo>(...)`), `uuidof<IFoo>()` or a named identifier constant as the first
// argument, or a variable whose declared type names the interface (`GetService(foo.Put())`).
// Every other use of the core's look-up functions, and every `uuidof<T>()` of something that
// is not an interface (a template parameter), must sit in a function the caller lists as a
// forwarder; a forwarder's own name is then read like a look-up function. Anything else is
// reported as unexplained, so a new way of asking the core cannot pass unnoticed.
#pragma once

#include <span>
#include <vector>

#include "source_tree.h"

namespace shipped {

enum class Ask { Service, Object, Point, Registration, Nothing };

// A function that hands an identifier it was given on to the core (or to another forwarder).
// `named` says whether calls of the function by its name are themselves look-ups (a wrapper
// such as `FindService<I>`), or whether it only relays an identifier that was read elsewhere.
struct Forwarder {
  const char16_t* file;
  const char16_t* function;
  Ask ask;
  bool named;
};

struct LookUp {
  Ask ask;
  GUID id;
  QString name;  // the interface or constant as written
  QString file;
  int line;
};

struct LookUpScan {
  std::vector<LookUp> lookUps;
  std::vector<Unexplained> unexplained;
  std::vector<const Forwarder*> unusedForwarders;  // listed, but no site of theirs was found
};

LookUpScan ScanLookUps(const std::vector<SourceFile>& files, const Identifiers& ids,
                       std::span<const Forwarder> forwarders);

}  // namespace shipped

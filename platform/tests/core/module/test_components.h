// Shared between the core tests and their component module: the module's classes, the
// interfaces they answer, and the journal in which they record what happened to them.
#pragma once

#include <QString>
#include <QStringList>

#include "common/platform_core.h"

// Answered by every test component and object: the label of its class.
struct ITestLabel : IUnknown {
  static constexpr IID iid = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E1001}"_guid;
  virtual QString Label() = 0;

 protected:
  ~ITestLabel() = default;
};

// A second service interface of the same component.
struct ITestSecond : IUnknown {
  static constexpr IID iid = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E1002}"_guid;
  virtual QString SecondLabel() = 0;

 protected:
  ~ITestSecond() = default;
};

// Service identifiers that every test component answers with its ITestLabel interface.
constexpr GUID testServiceId(BYTE n) {
  GUID id = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E3000}"_guid;
  id.Data4[7] = n;
  return id;
}
constexpr bool isTestServiceId(const GUID& id) {
  GUID family = id;
  family.Data4[7] = 0;
  return family == testServiceId(0);
}

// Components: label "A" … "D"; "Failing" fails its start while start failures are queued.
inline constexpr CLSID CLSID_TestA = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E2001}"_guid;
inline constexpr CLSID CLSID_TestB = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E2002}"_guid;
inline constexpr CLSID CLSID_TestC = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E2003}"_guid;
inline constexpr CLSID CLSID_TestD = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E2004}"_guid;
inline constexpr CLSID CLSID_TestFailing = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E2005}"_guid;
// A plain object (no component interfaces), label "Object".
inline constexpr CLSID CLSID_TestObject = "{0A1E5C61-3C9F-4E57-9C2B-5F1D7D0E2006}"_guid;

// Exported by the module: its journal ("create:A", "start:A", "stop:A", "extension:A") and
// the number of coming starts of "Failing" that fail.
using TestJournalFn = QStringList* (*)();
using TestSetStartFailuresFn = void (*)(int count);
inline constexpr const char* kTestJournalSymbol = "TestJournal";
inline constexpr const char* kTestSetStartFailuresSymbol = "TestSetStartFailures";
inline constexpr const char* kTestModuleFile = "libCoreTestComponents.so";

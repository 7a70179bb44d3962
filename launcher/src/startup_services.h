// What the launcher's start-up and shut-down call in the other modules, as one table of
// functions, so that the sequence can be driven with stand-ins.
#pragma once

#include <functional>

#include <QString>

#include "port/com.h"

struct IIMCoreCenter;
struct ITimerSink;

namespace launcher {

struct StartupServices {
  std::function<void()> logBegin;
  std::function<void(const QString& tag, const QString& text)> log;
  std::function<void()> logFlush;
  std::function<void()> logEnd;
  // Reads the installation's version record; 0 when it cannot.
  std::function<BOOL()> loadVersionFile;
  // Installs the crash hand-off for the crash reporter at `reporterPath`; false on failure.
  std::function<bool(const QString& reporterPath)> installCrashHandler;
  std::function<void()> reinstallCrashFilters;
  std::function<HRESULT(ComPtr<IIMCoreCenter>&)> createCoreCenter;
  std::function<BOOL(const QString& path)> loadConfigFile;
  std::function<BOOL(const QString& folder, const QString& alias, int readOnly, int last)> createFileView;
  std::function<BOOL()> loadCoreConfigs;
  std::function<QString(const QString& path)> pureFile;
  std::function<BOOL(const QString& section, const QString& path, BOOL flag)> initModuleConfig;
  std::function<BOOL()> initNetwork;
  // Installs the sound device the settings name, for every sound of the program.
  std::function<void()> installSoundDevice;
  std::function<HRESULT(REFIID iid, void** service)> getService;
  std::function<void(REFGUID pointId, IUnknown* provider)> registerExtension;
  std::function<BOOL(ITimerSink* sink, UINT id)> addIdleHandler;
  std::function<BOOL(UINT ms, ITimerSink* sink, UINT id)> setOnceTimer;
  std::function<void()> runIdleHandlers;
  // Gives the memory the start-up used and freed back to the system.
  std::function<void()> trimWorkingSet;
  // Loads the resource library beside the program; false when it does not load.
  std::function<bool()> loadResourceLibrary;
  std::function<void()> exitCom;
  std::function<void()> exitModule;
  std::function<LONG()> serverTime;
  // The user's own settings file, read after the installation's; empty when there is none.
  std::function<QString()> userSettingsFile;
  // The folders "My ZV Files" and the application data go under; empty when unknown.
  std::function<QString()> documentsFolder;
  std::function<QString()> appDataFolder;
};

// The services of the modules linked into the program.
StartupServices RealServices();

}  // namespace launcher

/*
 * Fills the table of functions through which start-up and shut-down reach the other modules,
 * mostly with small lambdas that forward to them. Building the table runs none of those calls; the
 * work happens when an entry is invoked. The getService and registerExtension entries fetch the
 * platform core anew on each call, so the table can be built before there is one. Two libraries
 * are loaded on first use and kept in function-local statics.
 */
#include <QStandardPaths>

#include "common/log.h"
#include "common/module_util.h"
#include "common/platform_core.h"
#include "common/time_util.h"
#include "common/timer.h"
#include "kernel/version.h"
#include "network/net_helper.h"
#include "port/memory.h"
#include "port/module.h"
#include "port/sound.h"
#include "qt_messages.h"
#include "shared/text_log.h"
#include "startup_services.h"
#include "storage/config.h"
#include "storage/file_view.h"

namespace launcher {

namespace {

// Creates the core centre through Common's class-object entry point; Common stays loaded.
HRESULT CreateCoreCenter(ComPtr<IIMCoreCenter>& center) {
  // Stays null after a failed load, so the next call tries again; once loaded, the same module
  // serves later calls.
  static std::unique_ptr<port::Module> common;
  if (!common) common = port::Module::Load(port::ProgramFolder() + QStringLiteral("/libCommon.so"));
  if (!common || !common->Symbol("DllGetClassObject")) return CO_E_DLLNOTFOUND;
  return common->CreateInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), center.PutVoid());
}

// Nulls the out pointer first, so a caller that gets E_NOTFOUND for want of a core does not read a
// stale pointer.
HRESULT GetService(REFIID iid, void** service) {
  *service = nullptr;
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put()) || !core) return E_NOTFOUND;
  return core->GetService(iid, service);
}

void WriteLog(const QString& tag, const QString& text) {
  TextLog::Write(TextLog::kNormal, reinterpret_cast<const char16_t*>(tag.utf16()), text);
}

}  // namespace

StartupServices RealServices() {
  StartupServices s;
  s.logBegin = [] {
    Log::Begin();
    RouteQtMessagesToLog();
  };
  s.log = WriteLog;
  s.logFlush = [] { Log::Flush(); };
  s.logEnd = [] {
    // The reverse order of logBegin: with the log closed first, a Qt message in between would
    // still be routed to it.
    RestoreQtMessages();
    Log::End();
  };
  s.loadVersionFile = [] { return Version::LoadVersionFile(); };
  s.installCrashHandler = [](const QString& reporter) {
    return Log::InstallCrashHandler(QStringLiteral("ZV"), QString(), port::ProgramFolder(), reporter, 0, 0, 0, 1, 1, 0,
                                    0, -1) != 0;
  };
  s.reinstallCrashFilters = [] { Log::InstallInvalidParameterHandler(); };
  s.createCoreCenter = CreateCoreCenter;
  s.loadConfigFile = [](const QString& path) {
    return PlatformCore::LoadConfigFile(reinterpret_cast<LPCWSTR>(path.utf16()));
  };
  s.createFileView = [](const QString& folder, const QString& alias, int readOnly, int last) {
    return StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder, alias, readOnly, last);
  };
  s.loadCoreConfigs = [] { return PlatformCore::LoadCoreConfigs(); };
  s.pureFile = [](const QString& path) { return StorageBase::File::ConvertToPureFile(path); };
  s.initModuleConfig = [](const QString& section, const QString& path, BOOL flag) {
    return Util::Config::InitModuleConfig(section, path, flag);
  };
  s.initNetwork = [] { return BOOL(UtilNetWorkHelper::InitNetwork() != 0); };
  s.installSoundDevice = [] {
    // The ALSA PCM that "default" opens: an installation or a test may name another.
    const QString pcm = DOR::LoadStringW(QStringLiteral("AUDIO_SOUND_DEVICE"));
    // Without the setting, the default device is left as it is.
    if (!pcm.isEmpty()) port::SetDefaultSoundDevice(port::MakeAlsaSoundDevice(pcm));
  };
  s.getService = GetService;
  s.registerExtension = [](REFGUID point, IUnknown* provider) {
    ComPtr<IIMPlatformCore> core;
    // Without a core the registration is dropped silently; its result is discarded too, as the
    // entry returns nothing.
    if (PlatformCore::GetCore(core.Put()) && core) (void)core->RegisterExtension(point, GUID_NULL, nullptr, provider);
  };
  s.addIdleHandler = [](ITimerSink* sink, UINT id) { return Timer::AddIdleHandler(sink, id); };
  s.setOnceTimer = [](UINT ms, ITimerSink* sink, UINT id) { return Timer::SetOnceTimer(ms, sink, id); };
  s.runIdleHandlers = [] { (void)Timer::RunIdleHandlers(); };
  s.trimWorkingSet = port::TrimHeap;
  s.loadResourceLibrary = [] {
    static std::unique_ptr<port::Module> assetpack;
    // As with the core centre's library, a failed load is tried again on the next call; after a
    // success, later calls just return true.
    if (!assetpack) assetpack = port::Module::Load(port::ProgramFolder() + QStringLiteral("/libAssetpack.so"));
    return assetpack != nullptr;
  };
  s.exitCom = [] { ModuleUtil::ExitCom(); };
  s.exitModule = [] { ModuleUtil::ExitModule(); };
  s.serverTime = [] { return LONG(TimeUtil::GetServerTime()); };
  s.userSettingsFile = [] {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty folder must stay empty: with the suffix added it would become "/zv/netcfg.tdc", a
    // path at the file system's root.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/zv/netcfg.tdc");
  };
  s.documentsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); };
  s.appDataFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); };
  return s;
}

}  // namespace launcher

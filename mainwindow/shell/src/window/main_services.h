// What the main window asks of services outside it, behind one interface: the core-backed
// implementation looks every service up through the core object at each use and holds
// nothing; tests hand in their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

struct IHomedeckSetting;
struct IIMRegistryKey;

namespace homedeck {

class MainServices {
 public:
  virtual ~MainServices() = default;

  // Tells the exit flow which window is the main window.
  virtual void RegisterMainWindow(HWND window) = 0;
  // The process's resident memory in bytes; none when it cannot be read.
  virtual std::optional<quint64> WorkingSetBytes() = 0;
  // Gives memory the process no longer uses back to the system.
  virtual void TrimWorkingSet() = 0;
  // Whether "/handle" (any case) is among the command-line arguments after the program: the
  // window then lives inside another program's window.
  virtual bool Embedded() = 0;
  // Ends the main thread's event loop once the current message is done.
  virtual void PostQuit() = 0;
  // One "PerfLog" line at level 2, written out at once.
  virtual void LogPerf(const QString& line) = 0;

  // The main-window settings service; null when it cannot be had.
  virtual ComPtr<IHomedeckSetting> Settings() = 0;
  // "bSendMsgByEnter" of the signed-in user's settings becomes false unless the user has
  // chosen a value already.
  virtual void DefaultOwnSendByEnter() = 0;
  // The display text of a key; empty when the key is missing.
  virtual QString Text(const QString& key) = 0;

  // The signed-in user.
  virtual DWORD SelfUin() = 0;
  virtual QString ContactName(DWORD uin) = 0;
  // 255 when nothing is known.
  virtual WORD ContactStatus(DWORD uin) = 0;
  // The plain path of the contact's head picture; none without the contact-information
  // service.
  virtual std::optional<QString> HeadFile(DWORD uin) = 0;
  // The stored long nickname; none when the service or the record is missing.
  virtual std::optional<QString> LongNickName(DWORD uin) = 0;
  // Uploads the own long nickname; `done` hears the result code (-2 success) unless the
  // upload cannot start. The window cancels what it started with CancelUploads.
  virtual void UploadLongNickName(const QString& text, std::function<void(LONG code)> done) = 0;
  virtual void CancelUploads() = 0;
};

// Whether "/handle" (any case) is among `arguments` after the first (the program).
ZV_TEST_API bool HasHandleSwitch(const QStringList& arguments);

// Writes "bSendMsgByEnter" = false into the settings key unless the value is there already.
ZV_TEST_API void DefaultSendByEnter(IIMRegistryKey* key);

// The implementation over the core object's services.
std::unique_ptr<MainServices> NewCoreMainServices(ServiceSource services = PlatformService);

}  // namespace homedeck

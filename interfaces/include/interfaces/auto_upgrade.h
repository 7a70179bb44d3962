// The client's side of the hand-over to the upgrade program: it keeps the upgrade order of
// the login server, writes the upgrade program's settings files into the upgrade working
// folder, starts the upgrade program, and at start-up starts a pending installation.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

// Our own identifier; the class is looked up through IAutoUpGrade.
inline constexpr CLSID CLSID_CAutoUpGrade = "{3B6F2A81-5D0C-4E7B-9C14-8A2E6F0D3B57}"_guid;

// The launcher's call-back that asks the user whether to upgrade now: it writes 1 (yes) or 0
// to *answer. `data` is a data object the caller made for the question.
struct ZV_INTERFACE IUpgradePromptSink : IUnknown {
  static constexpr IID iid = "{6D1E8C42-97B3-4F0A-A5D6-2C3B4E5F6071}"_guid;
  virtual LONG OnPrompt(IBaseData* data, LONG* answer) = 0;

 protected:
  ~IUpgradePromptSink() = default;
};

struct ZV_INTERFACE IAutoUpGrade : IUnknown {
  static constexpr IID iid = "{F583A4EF-FD92-4B40-BDB6-E657CF20A947}"_guid;
  // Removes the upgrade program's garbage list; when an installation waits for this start,
  // starts the upgrade program hidden in mode 16 and answers S_OK; else E_FAIL.
  virtual HRESULT StartPendingInstall() = 0;
  // Kept without a reference, for Prompt.
  virtual HRESULT SetPromptSink(IUpgradePromptSink* sink) = 0;
  virtual HRESULT GetBuildNumber(DWORD* build) = 0;
  virtual HRESULT GetVersionText(BSTR* text) = 0;

 protected:
  ~IAutoUpGrade() = default;
};

struct ZV_INTERFACE IAutoUpGradeStart : IUnknown {
  static constexpr IID iid = "{0A134EBF-A8B4-4BFA-87E4-D29538F308D7}"_guid;
  // Reads "dwUpgradeType" and "strURL": types 1 to 3 set the mode to 0, type 4 to 1.
  virtual HRESULT SetUpgradeInfo(IBaseData* order) = 0;
  // The window the upgrade program posts its quit order (message 1468) to.
  virtual HRESULT SetEventWindow(DWORD window) = 0;
  // "RKInstallPath.dat": the installation folder, for the upgrade program.
  virtual HRESULT WriteInstallPath() = 0;
  // Starts the upgrade program; a visible start first looks for a running copy and leaves
  // it to do the work. E_FAIL when the program cannot be started (for instance when it is
  // not installed).
  virtual HRESULT StartUpgrader(BOOL hidden) = 0;
  // "Renewkit.ini": PatchURL, PatchVer, m_nFlag and DUType; E_FAIL when a write failed.
  virtual HRESULT WriteUpgradeSettings() = 0;
  virtual HRESULT GetUpgradeType(DWORD* type) = 0;
  // Asks the prompt sink; 0 without one (the answer is left untouched).
  virtual LONG Prompt(IBaseData* data, LONG* answer) = 0;

 protected:
  ~IAutoUpGradeStart() = default;
};

// What the upgrade modes mean to the upgrade program.
namespace UpgradeMode {
inline constexpr DWORD kShown = 0;
inline constexpr DWORD kBackground = 1;
inline constexpr DWORD kPendingInstall = 16;
}  // namespace UpgradeMode

// The file side of receiving one offered file: naming and opening the temporary file (or
// taking up the one a resume record names), reporting progress, and at the end giving the
// file its final name and telling the receiver the result. The packets are CFileReceiverTool's.
#pragma once

#include <memory>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "regain_records.h"
#include "shared/buffer.h"

struct IBaseData;
struct ILongConnectionConfig;

namespace peerway {

class CFileWriter;

// What a receiver tool needs of the receiver that owns it.
class FileReceiverToolOwner {
 public:
  // Sends a packet of the file protocol as the receiving end carries that type.
  virtual bool SendFilePacket(BYTE type, const QByteArray& packet) = 0;
  virtual void OnFileOffered(const QString& name, DWORD fileSize, bool resumable, DWORD resumableLength) = 0;
  virtual void OnTransferProgress(DWORD fileSize, DWORD received, DWORD startBase, DWORD speed) = 0;
  virtual void OnTransferPaused() = 0;
  virtual void OnTransferResumed() = 0;
  // The end; data holds the saved path when the file was completed.
  virtual void OnTransferComplete(DWORD result, IBaseData* data) = 0;
  // The acceptance the caller gave before the offer came, handed over once.
  virtual bool TakePendingAcceptance(QString& name, DWORD& fileSize, QString& folder, QString& path) = 0;

 protected:
  ~FileReceiverToolOwner() = default;
};

// The resume record of a peer's file whose temporary file may be taken up again: it exists,
// lies where a save path may, and holds less than the file; the recorded final name made safe.
ZV_TEST_API bool FindResumableRecord(CRegainRecords& records, DWORD targetUin, const CBuffer& identity, DWORD fileSize,
                                     QString& finalName, QString& resumeName, DWORD& length);

// The tool's states.
enum class ReceiveState { kNone, kOffered, kReceiving, kPaused, kFinished };

class ZV_TEST_API CFileReceiverToolBase {
 public:
  CFileReceiverToolBase();
  ~CFileReceiverToolBase();
  CFileReceiverToolBase(const CFileReceiverToolBase&) = delete;
  CFileReceiverToolBase& operator=(const CFileReceiverToolBase&) = delete;

  // Once, with both.
  [[nodiscard]] bool Init(FileReceiverToolOwner* owner, ILongConnectionConfig* config);

  ReceiveState State() const { return m_state; }
  DWORD GetFileSize() const { return m_fileSize; }
  // E_FAIL without a writer.
  HRESULT GetReceivedSize(DWORD* size) const;

 protected:
  // Names the temporary file (a save-as path, a resume record's, or one in the folder) and
  // opens it; E_FAIL with reason 2 when it cannot be made.
  HRESULT OpenTemporaryFile(const QString& name, DWORD fileSize, const QString& folder, const QString& path,
                            DWORD* reason);
  // The offer of a new transfer: the peer's (safe) file name, its size and identity; true
  // with the length already received when a partly received file of it can be taken up.
  bool TakeOffer(const QString& name, DWORD fileSize, const CBuffer& identity, DWORD& resumableLength);
  // The bytes in the file (the whole file size when final) to the owner, at most once every
  // 500 ms unless the file is complete; nothing while paused or finished.
  void ReportProgress(bool final);
  // Speed is counted from now, over the bytes after startBase.
  void StartProgress(DWORD startBase);
  // Ends the transfer once: a success completes the file (a failure there makes it 5).
  void FinishTransfer(DWORD result);
  void SetState(ReceiveState state) { m_state = state; }

  FileReceiverToolOwner* Owner() const { return m_owner; }
  CFileWriter* Writer() const { return m_writer.get(); }
  ILongConnectionConfig* Config() const { return m_config.get(); }
  DWORD SessionId() const { return m_sessionId; }
  DWORD TargetUin() const { return m_targetUin; }

 private:
  // Removes the resume record, then renames the file; the data names the saved path.
  ComPtr<IBaseData> CompleteFile();

  FileReceiverToolOwner* m_owner = nullptr;
  ComPtr<ILongConnectionConfig> m_config;
  DWORD m_sessionId = 0;
  DWORD m_targetUin = 0;
  ReceiveState m_state = ReceiveState::kNone;
  QString m_finalName;
  DWORD m_fileSize = 0;
  CBuffer m_identity;
  std::unique_ptr<CFileWriter> m_writer;
  CRegainRecords m_records;
  DWORD m_progressStartTick = 0;
  DWORD m_lastReportTick = 0;
  DWORD m_startBase = 0;
};

}  // namespace peerway

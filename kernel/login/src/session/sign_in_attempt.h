// One sign-in, from its start to its one end: what it signs in with, how far it has got, what
// it has in flight and who waits for its outcome. The IM centre hands it from step to step;
// an answer, a detection result or a nested loop that finds its attempt ended goes no further.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/cs_processor.h"
#include "kernel/sink_lists.h"
#include "net_detector.h"
#include "server_address_lists.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

// How a sign-in failed: the code and text its waiters hear, and the server's own code
// (0xFFFFFF: none).
struct SignInFailure {
  DWORD code = 0;
  QString text;
  DWORD serverCode = 0xFFFFFF;
};

// What the sign-ins found out, each value kept until a later command replaces it: the balance
// server of the last command 1, the session server of the last command 2 (and of the session),
// the servers as the last command-1 reply ordered them and the ticket of the last command 3.
struct SignInRecord {
  ServerEntry balanceServer;
  ServerEntry sessionServer;
  std::vector<SessionServerRecord> orderedServers;
  QString ticket;
};

class SignInAttempt {
 public:
  // The command waited for, or the network detection between commands 1 and 2.
  enum class Stage { SelectServer, Detecting, PreLogin, Login, Ended };

  // `earlier`: the record of the sign-in before, which this one goes on from.
  SignInAttempt(QString account, QByteArray digest, SignInRecord earlier)
      : record(std::move(earlier)), m_account(std::move(account)), m_digest(std::move(digest)) {}
  SignInAttempt(const SignInAttempt&) = delete;
  SignInAttempt& operator=(const SignInAttempt&) = delete;

  const QString& Account() const { return m_account; }
  // The 16-byte password digest.
  const QByteArray& Digest() const { return m_digest; }

  Stage CurrentStage() const { return m_stage; }
  bool IsRunning() const { return m_stage != Stage::Ended; }
  void EnterStage(Stage stage) {
    if (IsRunning()) m_stage = stage;
  }
  // True once, for the one caller that ends the attempt and tells its waiters; the work in
  // flight and a held failure are dropped.
  bool End() {
    if (!IsRunning()) return false;
    m_stage = Stage::Ended;
    DropWork();
    heldFailure.reset();
    return true;
  }
  // The sinks waiting for the outcome.
  CCallbackSinkList& Waiters() { return m_waiters; }

  // The processor of the command in flight, and the request it waits on.
  ComPtr<IIMCSProcessorForLogin> processor;
  ComPtr<IBaseData> pending;
  bool IsWaitingFor(IBaseData* request) const { return IsRunning() && request && request == pending.get(); }
  void DropWork() {
    pending.reset();
    processor.reset();
  }

  SignInRecord record;
  // The ordered session servers still to try.
  std::vector<SessionServerRecord> serversToTry;
  CBuffer dynamicCode;
  // A failure found while Login or Relogin was still running, told once the call returned.
  std::optional<SignInFailure> heldFailure;

 private:
  QString m_account;
  QByteArray m_digest;
  Stage m_stage = Stage::SelectServer;
  CCallbackSinkList m_waiters;
};

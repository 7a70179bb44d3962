/*
 * Turns the numbers reported by the file sender and receiver into shared result codes by table
 * position, with one table per side because the same number differs: 2 is a missing file for a
 * sender but one that cannot be opened for a receiver.
 */
#include "kernels/result_codes.h"

#include <array>

#include "interfaces/file_transfer.h"

namespace talkpane {

namespace {

using namespace TransferResultCode;

// Index: the code; a code outside the table gives success.
constexpr std::array kSenderResults{kSuccess,    kUnsafePath,  kFileMissing,     kCannotOpen,
                                    kReadFailed, kFileEmpty,   kSpaceUnknown,    kTooLarge,
                                    kSenderBusy, kInterrupted, kCancelledByPeer, kNameTooLong};
// Order is the mapping, so inserting an entry shifts all later codes.
constexpr std::array kReceiverResults{kSuccess,      kUnsafePath, kCannotOpen,   kReceiverCode3, kWriteFailed,
                                      kFinishFailed, kNoSpace,    kSpaceUnknown, kInterrupted};

template <std::size_t N>
int LookUp(const std::array<int, N>& table, DWORD code) {
  return code < table.size() ? table[code] : kSuccess;
}

}  // namespace

int SenderResult(DWORD senderCode) { return LookUp(kSenderResults, senderCode); }
int ReceiverResult(DWORD receiverCode) { return LookUp(kReceiverResults, receiverCode); }

}  // namespace talkpane

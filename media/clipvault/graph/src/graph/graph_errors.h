// The recording graph's error ids, each with the text logged beside it.
#pragma once

#include "port/visibility.h"

namespace clipvault {

enum GraphError : int {
  kComOk = 0,
  kErrInitCom = 1,
  kErrCreateGraph = 2,
  kErrGetControl = 3,
  kErrGetEvent = 4,
  kErrGetFileSinkFilter = 5,
  kErrSetFileName = 6,
  kErrCreatePcmSource = 7,
  kErrCreateBmpSource = 8,
  kErrCreateAviMux = 9,
  kErrCreateFileWriter = 10,
  kErrInterfacePcmToAvi = 11,
  kErrInterfaceBmpToAvi = 12,
  kErrAddAudioSource = 13,
  kErrAddVideoSource = 14,
  kErrAddAviMux = 15,
  kErrAddFileWriter = 16,
  kErrAddVideoEncode = 17,
  kErrAddAudioEncode = 18,
  kErrFindAudioEncode = 19,
  kErrFindVideoEncode = 20,
  kErrOutPinAudioSource = 21,
  kErrOutPinVideoSource = 22,
  kErrInPinVideoAviMux = 23,
  kErrInPinAudioAviMux = 24,
  kErrOutPinAviMux = 25,
  kErrInPinFileWriter = 26,
  kErrInPinVideoEncode = 27,
  kErrOutPinVideoEncode = 28,
  kErrInPinAudioEncode = 29,
  kErrOutPinAudioEncode = 30,
  kErrConnectVideoToEncode = 31,
  kErrConnectVideoEncodeToMux = 32,
  kErrConnectMuxToFile = 33,
  kErrConnectVideoToMux = 34,
  kErrConnectVideoMuxToFile = 35,
  kErrConnectAudioToEncode = 36,
  kErrConnectAudioEncodeToMux = 37,
  kErrConnectAudioToMux = 38,
  kErrControlRun = 39,
};

// The id's text ("COM_OK" … "ERR_Control_RUN"); null outside 0 to 39.
ZV_TEST_API const char16_t* GraphErrorText(int id);
// Whether a failure with this id writes a log line (finding pins does not).
bool GraphErrorIsLogged(int id);

}  // namespace clipvault

/*
 * Looks up the text of a recording graph error and decides whether a failure is logged. Both
 * functions work from the numeric id alone and keep no state.
 */
#include "graph/graph_errors.h"

#include <array>

namespace clipvault {
namespace {

// The position is the id: entry 13, ERR_AddFilter_AudioSource, belongs to kErrAddAudioSource = 13.
// A text added or moved here needs the same change in the enum, or later ids get the wrong text.
constexpr std::array<const char16_t*, 40> kTexts{
    u"COM_OK",
    u"ERR_INIT_COM",
    u"ERR_CREATE_GRAPH",
    u"ERR_GET_CONTROL",
    u"ERR_GET_EVENT",
    u"ERR_GET_FileSinkFilter",
    u"ERR_SET_SetFileName",
    u"ERR_CREATE_PCMSOURCE",
    u"ERR_CREATE_BMPSOURCE",
    u"ERR_CREATE_AVIMUX",
    u"ERR_CREATE_FILEWRITER",
    u"ERR_CREATE_InterfacePCMToAvi",
    u"ERR_CREATE_InterfaceBMPToAvi",
    u"ERR_AddFilter_AudioSource",
    u"ERR_AddFilter_VideoSource",
    u"ERR_AddFilter_AviMux",
    u"ERR_AddFilter_FileWriter",
    u"ERR_AddFilter_VideoEncode",
    u"ERR_AddFilter_AudioEncode",
    u"ERR_FindFilter_AudioEncode",
    u"ERR_FindFilter_VideoEncode",
    u"ERR_FindOutPin_AudioSource",
    u"ERR_FindOutPin_VideoSource",
    u"ERR_FindInPin_VideoAviMux",
    u"ERR_FindInPin_AudioAviMux",
    u"ERR_FindOutPin_AviMux",
    u"ERR_FindInPin_FileWriter",
    u"ERR_FindInPin_VideoEncode",
    u"ERR_FindOutPin_VideoEncode",
    u"ERR_FindInPin_AudioEncode",
    u"ERR_FindOutPin_AudioEncode",
    u"ERR_ConnectDirect_VideoToEncode",
    u"ERR_ConnectDirect_VideoEncodeToMux",
    u"ERR_ConnectDirect_MuxToFile",
    u"ERR_ConnectDirect_VideoToMux",
    u"ERR_ConnectDirect_VideoMuxToFile",
    u"ERR_ConnectDirect_AudioToEncode",
    u"ERR_ConnectDirect_AudioEncodeToMux",
    u"ERR_ConnectDirect_AudioToMux",
    u"ERR_Control_RUN",
};

}  // namespace

const char16_t* GraphErrorText(int id) {
  return id >= 0 && id < int(kTexts.size()) ? kTexts[std::size_t(id)] : nullptr;
}

bool GraphErrorIsLogged(int id) {
  // Ids 21 to 30 stay silent. Their neighbours do not: 20, a missing video encoder, and 31, a
  // failed connection to it, are both logged.
  const bool findingPins = id >= kErrOutPinAudioSource && id <= kErrOutPinAudioEncode;
  return id > kComOk && id <= kErrControlRun && !findingPins;
}

}  // namespace clipvault

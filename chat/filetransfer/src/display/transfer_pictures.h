// Pictures shown beside a file-transfer record in the chat history.
#pragma once

namespace talkpane {

// A transfer that ended in failure.
inline constexpr char16_t kTransferFailurePicture[] = u"platformsys:Chat\\FileTransfer\\sendFileCompleFail.png";

}  // namespace talkpane

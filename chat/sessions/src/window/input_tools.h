// The quickbar's tools on a chat window's input box, shared by the chat and group windows:
// font, face picker, picture and screen capture.
#pragma once

#include "port/types.h"
#include "port/ui/nested_loop.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatRichEdit;
class CInputQuickBar;
class CWnd;

namespace talkpane {

enum QuickBarTool : UINT { kQuickFont = 1000, kQuickFace = 1001, kQuickPicture = 1002, kQuickCapture = 1003 };

// The font dialog with the input box's default format: the choice becomes the default and is
// stored for the own Uin, unless the application is exiting. Like the picture dialog and the
// capture below, a nested loop for `owner`, the input box's window: its end tells whether the
// window outlived it.
ZV_TEST_API port::ui::LoopEnd ChooseInputFont(const ServiceSource& services, CChatRichEdit& input, HWND owner);
// The face picker above the cursor, kept on the screen, owned by `owner`; false without the
// face manager.
ZV_TEST_API bool OpenFacePicker(const ServiceSource& services, CWnd* owner);
ZV_TEST_API void CloseFacePicker(const ServiceSource& services);
// A picture file chosen in the open dialog goes to the end of the input box.
ZV_TEST_API port::ui::LoopEnd InsertChosenPicture(CChatRichEdit& input, HWND owner);
// A screen capture the user completed is pasted into the input box.
ZV_TEST_API port::ui::LoopEnd CaptureIntoInput(const ServiceSource& services, CChatRichEdit& input, CWnd* owner);
// Releases the quickbar button of a tool once the tool ran.
ZV_TEST_API void ReleaseQuickBarButton(CInputQuickBar* bar, UINT tool);

}  // namespace talkpane

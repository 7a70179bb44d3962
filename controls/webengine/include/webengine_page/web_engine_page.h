// Remote pages shown by Qt WebEngine behind the program's web-view interface. Programs that
// show the platform's remote pages call UseWebEnginePages once; everything else keeps the
// text-browser page.
#pragma once

#include <memory>

#include "lookkit/web_page.h"

namespace webengine_page {

std::unique_ptr<lookkit::WebPage> CreateWebEnginePage(QWidget* parent);
// Makes CreateWebPage hand out WebEngine pages.
void UseWebEnginePages();

}  // namespace webengine_page

// Remote pages shown by Qt WebEngine behind the program's web-view interface. The program's
// pages load this library the first time they show a remote address and make their engine
// pages through its export zv_create_web_engine_page.
#pragma once

#include <memory>

#include "lookkit/web_page.h"

namespace webengine_page {

std::unique_ptr<lookkit::WebPage> CreateWebEnginePage(QWidget* parent);

}  // namespace webengine_page

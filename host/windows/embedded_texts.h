// The data files built into the host: the project window's menu bar and context popups
// (menus/zqwindow.json) and the help texts of catalogue "ZQ" (help/zq.json).
#pragma once

#include <string_view>

namespace qor::windows {

std::string_view menu_bar_json();
std::string_view help_texts_json();

}  // namespace qor::windows

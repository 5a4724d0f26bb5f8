#pragma once
// The "拨号" alert that offers to call a telephone number from a "tel" URL, shared by the
// overflow entries and the side menu's dial row.
#include <optional>
#include <string>

namespace shell::dial_alert {

// The number of a "tel" URL: the text between the first and the second ":" (or the end).
// Nothing unless the scheme is exactly "tel" (case counts) and that text is not empty.
std::optional<std::string> numberOfTelURL(const std::string& url);
// What "呼叫" asks the system to open: "tel://" and the number the alert showed.
std::string dialURLForNumber(const std::string& number);
// Shows the alert for the URL: title "拨号", the number as its message, "取消" and "呼叫".
// A URL without a number shows nothing and logs a line; returns whether it was shown.
bool showForURL(const std::string& url);

}  // namespace shell::dial_alert

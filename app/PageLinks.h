#pragma once
// The links of the pages web views show, as the screen look-ups list them: their text and
// target (secrets in the query masked), followed through the page's own web view as `open`
// follows a URL (so the page bridge decides what a link does).
#include "platform/ui/ViewQuery.h"

namespace app {

ui::ViewQuery::LinkReader pageLinks();

}  // namespace app

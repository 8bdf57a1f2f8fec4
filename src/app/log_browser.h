// Alt+L and the log button: the send log in the table browser window, while the main
// window stays usable. When the send log cannot be opened the operator is told so and
// the program ends in order. A press on the end button while the browser was open ends
// the program too, once the browser has closed (its quit ended only the browser).
// GUI thread only.
#pragma once

#include "browse/table_browser.h"
#include "state/screen.h"

namespace sendwerk {

struct Shared;

void showSendLog(Shared& shared, BrowserContext& context, const MessageBox& message);

// Alt+Z: the delivery table (queue/delivery_table.h) in the same browser. Before the
// first report there is none: the operator is told so, and nothing else happens; a table
// that cannot be opened is named in a message box and the program goes on.
void showDeliveryTable(Shared& shared, BrowserContext& context, const MessageBox& message);

}  // namespace sendwerk

/*
 * One table-driven test runs printerName over each kind of setting: empty, a bare lp and one with
 * options, lp and lpr queues in both spellings, a quoted program path with blanks, a plain queue
 * name, and file and device paths.
 */
#include "print/printer_name.h"

#include <gtest/gtest.h>

namespace sendwerk {
namespace {

TEST(PrinterName, TellsWhereAPrintoutWent) {
    const struct {
        const char* setting;
        const char* name;
    } cases[] = {
        {"", "Standarddrucker"},           {"|lp", "Standarddrucker"},
        {"|lp -o raw", "Standarddrucker"}, {"|lp -d zeilendrucker -o raw", "zeilendrucker"},
        {"|/usr/bin/lp -dbuero", "buero"}, {"|lpr -P laser", "laser"},
        {"|lpr -Plaser", "laser"},         {"|\"/opt/druck hilfe/drucke\" --fein", "drucke"},
        {"buero-laser", "buero-laser"},    {"/tmp/seiten.pdf", "/tmp/seiten.pdf"},
        {"/dev/usb/lp0", "/dev/usb/lp0"},
    };
    // The setting is streamed with each failure so a mismatch names its row.
    for (const auto& c : cases) EXPECT_EQ(printerName(QString::fromUtf8(c.setting)), c.name) << c.setting;
}

}  // namespace
}  // namespace sendwerk

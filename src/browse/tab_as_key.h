// A widget that takes Tab and Shift+Tab as keys of its own, for the grid and its entry
// fields, where they carry the edit from cell to cell. Qt spends these keys on moving the
// focus before a widget's key handling sees them; here they go to the widget's
// keyPressEvent() first and never move the focus. Every other event takes its usual way.
#pragma once

#include <QEvent>
#include <QKeyEvent>

#include "widgets/key_codes.h"

namespace sendwerk {

template <class Widget>
class TabAsKey : public Widget {
public:
    using Widget::Widget;

protected:
    bool event(QEvent* e) override {
        if (isTabPress(*e)) {
            this->keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        return Widget::event(e);
    }
};

}  // namespace sendwerk

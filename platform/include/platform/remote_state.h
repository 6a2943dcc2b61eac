// What a phone remote shows: the title of the page on top and its buttons. Plain values, shared
// by the app, which fills them, and the remote's server, which sends them.
#pragma once

#include <QString>
#include <vector>

namespace platform::remote {

// One button of the page on top, as it shows now.
struct Action {
    QString id;
    QString label;
    bool enabled = false;
    bool operator==(const Action&) const = default;
};

// What the phone shows: the title of the page on top and its buttons in order.
struct State {
    QString title;
    std::vector<Action> actions;
    bool operator==(const State&) const = default;
};

} // namespace platform::remote

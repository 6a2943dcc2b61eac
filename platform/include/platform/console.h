// The console: diagnostic lines on standard output, one call a line, flushed at once.
#pragma once

#include <QString>
#include <functional>

namespace platform {

// Writes one line (UTF-8, no time stamp, no level) and flushes it. A test may divert the lines
// with setConsoleSink; nothing else in the program prints to standard output.
void printLine(const QString& line);

using ConsoleSink = std::function<void(const QString&)>;
// Replaces where lines go; an empty sink restores standard output. Returns the previous sink.
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace platform

/*
 * printLine hands each line to the registry's console sink when one is set, or else writes it to
 * stdout as UTF-8 with a newline and flushes. setConsoleSink returns the previous sink so that a
 * caller can restore it.
 */
#include "platform/console.h"

#include "platform/service_registry.h"

#include <cstdio>

namespace platform {

void printLine(const QString& line) {
    auto& sink = ServiceRegistry::instance().consoleSink;
    if (sink) {
        sink(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ConsoleSink setConsoleSink(ConsoleSink sink) {
    auto& current = ServiceRegistry::instance().consoleSink;
    ConsoleSink previous = std::move(current);
    current = std::move(sink);
    return previous;
}

} // namespace platform

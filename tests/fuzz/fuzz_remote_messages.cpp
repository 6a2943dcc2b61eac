// libFuzzer target over the phone remote's message handling: a stream of messages (text or
// binary, any bytes, any spacing in time) through one connection's gate, the token check over
// the same bytes, and the state text built from them.
#include "platform/remote_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <deque>

namespace remote = platform::remote;
using Micros = remote::Micros;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Input: records of [flags][gap low][gap high][length low][length high][payload...]. flags bit 0:
// binary; the gap is in milliseconds since the last message.
void feedGate(const std::uint8_t* data, std::size_t size) {
    remote::MessageGate gate;
    std::deque<Micros> accepted; // times of the messages the gate let through (acted or dropped)
    Micros now{0};
    bool closed = false;
    std::size_t at = 0;
    while (at + 5 <= size) {
        const bool binary = data[at] & 1;
        now += std::chrono::milliseconds(data[at + 1] | (data[at + 2] << 8));
        std::size_t length = data[at + 3] | (data[at + 4] << 8);
        at += 5;
        length = std::min(length, size - at);
        const QByteArrayView payload(reinterpret_cast<const char*>(data + at),
                                     static_cast<qsizetype>(length));
        at += length;

        const auto outcome = gate.judge(payload, binary, now);
        if (closed) {
            check(outcome.verdict == remote::MessageGate::Verdict::Close);
            continue;
        }
        // Within any second at most the allowed number of messages gets through.
        while (!accepted.empty() && now - accepted.front() >= std::chrono::seconds(1))
            accepted.pop_front();
        const bool overRate = static_cast<int>(accepted.size()) >= remote::kMaxMessagesPerSecond;
        if (outcome.verdict == remote::MessageGate::Verdict::Close) {
            check(overRate);
            closed = true;
            continue;
        }
        check(!overRate);
        accepted.push_back(now);
        const bool word = !binary && remote::kActionWords.contains(QString::fromLatin1(payload));
        if (outcome.verdict == remote::MessageGate::Verdict::Act) {
            check(word);
            check(outcome.action.toLatin1() == QByteArray(payload.data(), payload.size()));
        } else {
            check(!word);
        }
    }
}

void checkToken(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype half = bytes.size() / 2;
    const QByteArray expected = bytes.left(half);
    const QByteArray given = bytes.mid(half);
    check(remote::tokenMatches(expected, given) == (!expected.isEmpty() && expected == given));
    check(remote::tokenMatches(expected, expected) == !expected.isEmpty());
}

// The state text must carry any title and labels through unchanged.
void checkState(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data),
                          static_cast<qsizetype>(std::min<std::size_t>(size, 512)));
    remote::State state{text, {}};
    // Labels are whole texts: one never starts inside a character of two UTF-16 units.
    for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 6); ++i)
        state.actions.push_back({remote::kActionWords[i],
                                 text.at(i).isLowSurrogate() ? text : text.mid(i), (i % 2) == 0});
    const QJsonObject back = QJsonDocument::fromJson(remote::stateMessage(state)).object();
    check(back.value(QStringLiteral("type")).toString() == QStringLiteral("state"));
    // JSON keeps what UTF-16 can say; lone surrogates become replacement characters on the way
    // through UTF-8, so compare what UTF-8 makes of the original.
    const auto same = [](const QString& a, const QString& b) {
        return QString::fromUtf8(a.toUtf8()) == b;
    };
    check(same(text, back.value(QStringLiteral("title")).toString()));
    const QJsonArray actions = back.value(QStringLiteral("actions")).toArray();
    check(actions.size() == static_cast<qsizetype>(state.actions.size()));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QJsonObject action = actions[i].toObject();
        check(action.value(QStringLiteral("id")).toString() == state.actions[i].id);
        check(same(state.actions[i].label, action.value(QStringLiteral("label")).toString()));
        check(action.value(QStringLiteral("enabled")).toBool() == state.actions[i].enabled);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    feedGate(data, size);
    checkToken(data, size);
    checkState(data, size);
    return 0;
}

/*
 * Builds the JSON text sent to phones, judges what a phone sends, and makes and checks the page
 * token. MessageGate counts every message against a per-second limit before it looks at the
 * content, and once a sender goes over that limit the gate stays closed. Only text that equals an
 * action word is acted on.
 */
#include "platform/remote_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <array>

namespace platform::remote {

QByteArray stateMessage(const State& state) {
    QJsonArray actions;
    for (const Action& action : state.actions)
        actions.append(QJsonObject{{QStringLiteral("id"), action.id},
                                   {QStringLiteral("label"), action.label},
                                   {QStringLiteral("enabled"), action.enabled}});
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("state")},
                              {QStringLiteral("title"), state.title},
                              {QStringLiteral("actions"), actions}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray fullMessage() {
    return QByteArrayLiteral(R"({"type":"full"})");
}

QByteArray aliveMessage() {
    return QByteArrayLiteral(R"({"type":"alive"})");
}

MessageGate::Outcome MessageGate::judge(QByteArrayView payload, bool binary, Micros now) {
    if (closed_)
        return {Verdict::Close, {}};
    // More than kMaxMessagesPerSecond inside one second: the oldest of the last ones is then
    // less than a second old.
    if (static_cast<int>(recent_.size()) == kMaxMessagesPerSecond &&
        now - recent_.front() < std::chrono::seconds(1)) {
        // Closed stays closed: every later call returns Close at once.
        closed_ = true;
        return {Verdict::Close, {}};
    }
    recent_.push_back(now);
    // recent_ keeps just the last kMaxMessagesPerSecond times, so its front is the oldest of them.
    if (static_cast<int>(recent_.size()) > kMaxMessagesPerSecond)
        recent_.pop_front();

    // Binary and oversized messages are dropped only after being counted, so they still use up the
    // rate.
    if (binary || payload.size() > kMaxMessageBytes)
        return {Verdict::Drop, {}};
    for (const QString& word : kActionWords) {
        if (payload == QByteArrayView(word.toLatin1()))
            return {Verdict::Act, word};
    }
    return {Verdict::Drop, {}};
}

bool tokenMatches(QByteArrayView expected, QByteArrayView given) {
    // Every byte of given is looked at whatever matched before, so the time says nothing about
    // how much of a guess was right.
    unsigned char difference = expected.size() == given.size() ? 0 : 1;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const unsigned char want =
            expected.isEmpty() ? 0 : static_cast<unsigned char>(expected[i % expected.size()]);
        difference |= static_cast<unsigned char>(want ^ static_cast<unsigned char>(given[i]));
    }
    return difference == 0 && !expected.isEmpty();
}

QByteArray freshToken() {
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    const QByteArray raw(reinterpret_cast<const char*>(bits.data()),
                         static_cast<qsizetype>(bits.size() * sizeof(quint32)));
    // Sixteen random bytes become 22 URL-safe characters with no padding, so the token can sit in
    // a path.
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace platform::remote

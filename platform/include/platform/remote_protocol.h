// The phone remote's wire rules: the words a phone may send, the limits on what it sends, the
// texts the app sends back, and the token check.
#pragma once

#include "platform/remote_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <vector>

namespace platform::remote {

using Micros = std::chrono::microseconds;

// A phone's message is one of these words and nothing else.
inline const QStringList kActionWords{QStringLiteral("main"),     QStringLiteral("pass"),
                                      QStringLiteral("fail"),     QStringLiteral("back"),
                                      QStringLiteral("roulette"), QStringLiteral("all_photos")};

inline constexpr qsizetype kMaxMessageBytes = 1024;
inline constexpr int kMaxMessagesPerSecond = 20;
inline constexpr int kMaxPhones = 2;

// {"type":"state","title":...,"actions":[{"id","label","enabled"}...]}
QByteArray stateMessage(const State& state);
// {"type":"full"}: sent to a phone beyond the limit just before it is closed.
QByteArray fullMessage();
// {"type":"alive"}: sent every few seconds, so that a page notices a network that went away.
QByteArray aliveMessage();

// The rules for the messages of one connection, kept apart from the sockets so that they can be
// fuzzed.
class MessageGate {
public:
    enum class Verdict { Drop, Act, Close };
    struct Outcome {
        Verdict verdict = Verdict::Drop;
        QString action; // the word, when verdict is Act
    };

    // Judges one whole message that arrived at time now. Every message counts towards the rate,
    // the dropped ones too; once a connection is to be closed every later message is refused.
    Outcome judge(QByteArrayView payload, bool binary, Micros now);

private:
    std::deque<Micros> recent_; // arrival times of the last kMaxMessagesPerSecond messages
    bool closed_ = false;
};

// Whether given equals expected, in a time that depends only on the lengths.
bool tokenMatches(QByteArrayView expected, QByteArrayView given);

// 128 bits from the system's secure generator, as 22 URL-safe characters.
QByteArray freshToken();

} // namespace platform::remote

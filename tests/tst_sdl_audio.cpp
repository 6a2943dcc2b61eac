// The real sound layer on SDL's silent drivers: "dummy" keeps time without output, "disk" also
// records what was mixed. Sounds are short, so each case waits at most a second or two for the
// audio thread, never on a fixed sleep where a condition can be polled.
#include "platform/sdl_audio.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::SdlAudioService;

namespace {

const QStringList kSounds{"sounds/camera.mp3", "sounds/kime.mp3", "sounds/migoto.mp3",
                          "sounds/po.mp3", "sounds/zanen.mp3"};

// Chooses SDL's audio driver for the services made while it lives.
class AudioDriver {
public:
    explicit AudioDriver(const QByteArray& name, const QString& recording = {}) {
        qputenv("SDL_AUDIODRIVER", name);
        if (!recording.isEmpty())
            qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(recording));
    }
    ~AudioDriver() {
        qunsetenv("SDL_AUDIODRIVER");
        qunsetenv("SDL_DISKAUDIOFILE");
    }
};

// A recording of the disk driver: signed 16-bit stereo frames at 44100 Hz.
struct Recording {
    QVector<qint16> samples;
    int firstSoundingFrame() const {
        for (int i = 0; i < samples.size(); ++i)
            if (samples[i] != 0)
                return i / 2;
        return -1;
    }
    bool soundsBetween(int fromFrame, int toFrame) const {
        for (qsizetype i = 2 * qsizetype(fromFrame); i < 2 * qsizetype(toFrame); ++i)
            if (i < samples.size() && samples[i] != 0)
                return true;
        return false;
    }
};

Recording readRecording(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Recording recording;
    recording.samples.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < recording.samples.size(); ++i)
        recording.samples[i] = qint16(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8));
    return recording;
}

int msToFrames(int ms) {
    return ms * SdlAudioService::kFrequency / 1000;
}

double framesToMs(int frames) {
    return frames * 1000.0 / SdlAudioService::kFrequency;
}

} // namespace

class SdlAudioTest : public QObject {
    Q_OBJECT
private slots:
    void everySoundOfTheAppPlays_data() {
        QTest::addColumn<QString>("sound");
        for (const QString& sound : kSounds)
            QTest::newRow(qPrintable(sound)) << sound;
    }
    void everySoundOfTheAppPlays() {
        QFETCH(QString, sound);
        AudioDriver driver("dummy");
        testing::ConsoleCapture console;
        SdlAudioService audio;
        QCOMPARE(audio.driverName(), QStringLiteral("dummy"));
        auto player = audio.createPlayer();
        player->play(sound);
        QCOMPARE(audio.soundPlaying(*player), sound);
        QCOMPARE(audio.chunksDecoded(), 1);
        QCOMPARE(console.lines, QStringList());
    }

    void eachSoundIsDecodedOnce() {
        AudioDriver driver("dummy");
        SdlAudioService audio;
        QCOMPARE(SdlAudioService::assetsIn("sounds"), kSounds);
        audio.preload(SdlAudioService::assetsIn("sounds"));
        QCOMPARE(audio.chunksDecoded(), 5);
        auto player = audio.createPlayer("2");
        QCOMPARE(player->identifier(), QStringLiteral("2"));
        for (int i = 0; i < 3; ++i)
            player->play("sounds/po.mp3");
        audio.preload({"sounds/kime.mp3"});
        QCOMPARE(audio.chunksDecoded(), 5);
    }

    void manyPlayersSoundAtOnceEachOnItsOwnChannel() {
        AudioDriver driver("dummy");
        SdlAudioService audio;
        // Sounds of over a second, so all are still sounding when they are looked at.
        const QStringList sounds{"sounds/kime.mp3", "sounds/migoto.mp3", "sounds/zanen.mp3"};
        audio.preload(sounds);
        const int initialChannels = audio.channelsAllocated();
        std::vector<std::shared_ptr<platform::AudioPlayer>> players;
        QSet<int> channels;
        for (int i = 0; i < initialChannels + 4; ++i) {
            players.push_back(audio.createPlayer());
            players.back()->play(sounds[i % sounds.size()]);
            channels.insert(audio.channelOf(*players.back()));
        }
        QCOMPARE(channels.size(), int(players.size()));
        QVERIFY(!channels.contains(-1));
        QCOMPARE(audio.channelsInUse(), int(players.size()));
        QVERIFY(audio.channelsAllocated() >= int(players.size()));
        for (std::size_t i = 0; i < players.size(); ++i)
            QCOMPARE(audio.soundPlaying(*players[i]), sounds[int(i) % sounds.size()]);
    }

    void aNewSoundReplacesWhatThePlayerWasPlaying() {
        AudioDriver driver("dummy");
        SdlAudioService audio;
        auto player = audio.createPlayer();
        player->play("sounds/zanen.mp3"); // 1.75 s
        const int channel = audio.channelOf(*player);
        player->play("sounds/po.mp3"); // 70 ms, from its start
        QCOMPARE(audio.soundPlaying(*player), QStringLiteral("sounds/po.mp3"));
        QCOMPARE(audio.channelOf(*player), channel);
        QCOMPARE(audio.channelsInUse(), 1);
        // Had the long sound gone on underneath, the channel would stay busy for 1.75 s.
        QTRY_COMPARE_WITH_TIMEOUT(audio.channelsInUse(), 0, 1000);
        QCOMPARE(audio.soundPlaying(*player), QString());
        // An idle player holds no channel and gets one again with its next sound.
        player->play("sounds/po.mp3");
        QCOMPARE(audio.soundPlaying(*player), QStringLiteral("sounds/po.mp3"));
    }

    void aDroppedPlayerSoundsToItsEndThenFreesItsChannel() {
        QTemporaryDir dir;
        const QString file = dir.filePath("out.raw");
        {
            AudioDriver driver("disk", file);
            SdlAudioService audio;
            QCOMPARE(audio.driverName(), QStringLiteral("disk"));
            const int channels = audio.channelsAllocated();
            auto player = audio.createPlayer();
            player->play("sounds/camera.mp3"); // 316 ms
            const int channel = audio.channelOf(*player);
            player.reset();
            QCOMPARE(audio.channelsInUse(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(audio.channelsInUse(), 0, 2000);
            // The freed channel is taken again instead of growing the mixer.
            auto next = audio.createPlayer();
            next->play("sounds/po.mp3");
            QCOMPARE(audio.channelOf(*next), channel);
            QCOMPARE(audio.channelsAllocated(), channels);
            next->play("sounds/zanen.mp3"); // cut off by the shutdown below
            audio.shutdown();
        }
        // The next sound started only after the channel was freed, so whatever sounds in the
        // last 50 ms of the camera sound is its own tail.
        const Recording recording = readRecording(file);
        const int first = recording.firstSoundingFrame();
        QVERIFY(first >= 0);
        QVERIFY(recording.soundsBetween(first + msToFrames(250), first + msToFrames(300)));
    }

    void withoutASoundDeviceTheGameGoesOnSilently() {
        {
            AudioDriver driver("no-such-driver");
            testing::ConsoleCapture console;
            SdlAudioService audio;
            QCOMPARE(console.lines.size(), 1);
            QVERIFY2(console.lines[0].startsWith("No sound device could be opened"),
                     qPrintable(console.lines[0]));
            QCOMPARE(audio.driverName(), QStringLiteral("dummy"));
            auto player = audio.createPlayer();
            player->play("sounds/kime.mp3");
            QCOMPARE(audio.soundPlaying(*player), QStringLiteral("sounds/kime.mp3"));
            QCOMPARE(console.lines.size(), 1);
        }
        // The fallback does not stick: the next service asks for the driver afresh.
        QTemporaryDir dir;
        AudioDriver driver("disk", dir.filePath("out.raw"));
        SdlAudioService audio;
        QCOMPARE(audio.driverName(), QStringLiteral("disk"));
    }

    void aSoundThatCannotBeLoadedIsSkipped_data() {
        QTest::addColumn<QString>("sound");
        QTest::newRow("missing") << "sounds/nothing.mp3";
        QTest::newRow("not a sound") << "images/errorImage.png";
    }
    void aSoundThatCannotBeLoadedIsSkipped() {
        QFETCH(QString, sound);
        AudioDriver driver("dummy");
        testing::ConsoleCapture console;
        SdlAudioService audio;
        auto player = audio.createPlayer();
        player->play(sound);
        player->play(sound);
        QCOMPARE(audio.soundPlaying(*player), QString());
        QCOMPARE(audio.channelsInUse(), 0);
        QCOMPARE(audio.chunksDecoded(), 0);
        // One line per sound, however often it is asked for.
        QCOMPARE(console.lines.size(), 1);
        QVERIFY2(console.lines[0].contains(sound), qPrintable(console.lines[0]));
        player->play("sounds/po.mp3");
        QCOMPARE(audio.soundPlaying(*player), QStringLiteral("sounds/po.mp3"));
    }

    void theDeviceClosesWhenTheApplicationIsAboutToQuit() {
        AudioDriver driver("dummy");
        auto audio = std::make_unique<SdlAudioService>();
        auto held = audio->createPlayer();
        held->play("sounds/kime.mp3");
        audio->createPlayer()->play("sounds/zanen.mp3");
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        QVERIFY(!audio->isOpen());
        QCOMPARE(audio->channelsInUse(), 0);
        // Players outlive the device and the service harmlessly.
        held->play("sounds/po.mp3");
        QCOMPARE(audio->soundPlaying(*held), QString());
        audio.reset();
        held->play("sounds/po.mp3");
        held.reset();
    }

    void countClicksFindsEveryClickOfARecording() {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath("clicks.raw");
        // Three clicks on silence, then the closing sound with a click on top of its ring.
        const QList<std::pair<QString, int>> plays{{"sounds/po.mp3", 0},
                                                   {"sounds/po.mp3", 150},
                                                   {"sounds/po.mp3", 150},
                                                   {"sounds/kime.mp3", 200},
                                                   {"sounds/po.mp3", 300}};
        QList<qint64> playedAtMs;
        {
            AudioDriver driver("disk", file);
            SdlAudioService audio;
            audio.preload(SdlAudioService::assetsIn("sounds"));
            QElapsedTimer clock;
            clock.start();
            for (const auto& [sound, afterMs] : plays) {
                QTest::qWait(afterMs);
                playedAtMs.append(clock.elapsed());
                audio.createPlayer()->play(sound);
            }
            QTRY_COMPARE_WITH_TIMEOUT(audio.channelsInUse(), 0, 2000);
            audio.shutdown();
        }
        QProcess script;
        script.start(python, {QStringLiteral(SNAPWIT_SOURCE_DIR "/scripts/count-clicks"), file});
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("onsets %1").arg(plays.size()));
        // The onsets lie as far apart as the plays were, give or take a few mixer buffers: the
        // disk driver writes whole buffers on its own clock, which runs about 5 % fast (it
        // waits 11 ms for each 11.6 ms buffer) and lags when the machine is busy.
        QList<double> onsetMs;
        for (const QString& line : lines.mid(1))
            onsetMs.append(framesToMs(line.section(' ', 0, 0).toInt()));
        for (int i = 1; i < plays.size(); ++i) {
            const double recorded = onsetMs[i] - onsetMs[i - 1];
            const double played = double(playedAtMs[i] - playedAtMs[i - 1]);
            QVERIFY2(qAbs(recorded - played) < 4 * framesToMs(SdlAudioService::kBufferFrames),
                     qPrintable(QStringLiteral("onset %1: %2 ms recorded, %3 ms played")
                                    .arg(i)
                                    .arg(recorded)
                                    .arg(played)));
        }
    }
};

QTEST_MAIN(SdlAudioTest)
#include "tst_sdl_audio.moc"

// A program copy for the single-instance tests:
//   platform_instance_helper NAME [--tries N] [--interval MS] [--lock-wait MS]
//                            [--listen-delay MS] [--serve N] [-- MESSAGE...]
// Prints "locked" and "running" once it holds the lock and listens, then one line
// "activated" followed by the received arguments, tab-separated, per message; it ends after
// N messages. Exit codes: 0 ran, 1 handed over, 2 not reached, 3 failed, 64 usage.
#include "platform/SingleInstance.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

void Say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using cofrix::platform::SingleInstance;
    using std::chrono::milliseconds;
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption tries(QStringLiteral("tries"), {}, QStringLiteral("n"), "1");
    const QCommandLineOption interval(QStringLiteral("interval"), {}, QStringLiteral("ms"), "100");
    const QCommandLineOption lockWait(QStringLiteral("lock-wait"), {}, QStringLiteral("ms"), "0");
    const QCommandLineOption listenDelay(QStringLiteral("listen-delay"), {}, QStringLiteral("ms"),
                                         "0");
    const QCommandLineOption serve(QStringLiteral("serve"), {}, QStringLiteral("n"), "0");
    parser.addOptions({tries, interval, lockWait, listenDelay, serve});
    parser.addPositionalArgument(QStringLiteral("name"), {});
    if (!parser.parse(app.arguments()) || parser.positionalArguments().isEmpty()) {
        return 64;
    }
    const QStringList positional = parser.positionalArguments();
    const QStringList message = positional.mid(1);

    SingleInstance instance(positional.first());
    const int delay = parser.value(listenDelay).toInt();
    if (delay > 0) {
        // A copy that holds the lock but is still starting before it listens.
        if (!instance.tryLock(milliseconds(0))) {
            return 2;
        }
        Say(QStringLiteral("locked"));
        QThread::msleep(static_cast<unsigned long>(delay));
        if (!instance.listen()) {
            return 3;
        }
    } else {
        cofrix::platform::InstancePolicy policy;
        policy.tries = parser.value(tries).toInt();
        policy.retryInterval = milliseconds(parser.value(interval).toInt());
        policy.lockWait = milliseconds(parser.value(lockWait).toInt());
        switch (instance.start(message, policy)) {
            case SingleInstance::Outcome::Running:
                Say(QStringLiteral("locked"));
                break;
            case SingleInstance::Outcome::HandedOver:
                return 1;
            case SingleInstance::Outcome::NotReached:
                return 2;
            case SingleInstance::Outcome::Failed:
                return 3;
        }
    }
    Say(QStringLiteral("running"));

    int toServe = parser.value(serve).toInt();
    if (toServe <= 0) {
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     [&](const QStringList& arguments) {
                         Say((QStringList{QStringLiteral("activated")} + arguments).join(u'\t'));
                         if (--toServe == 0) {
                             app.quit();
                         }
                     });
    return app.exec();
}

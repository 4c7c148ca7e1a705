#pragma once

#include <QEventLoop>
#include <QThread>

#include <functional>
#include <optional>
#include <utility>

namespace cofrix::platform {

// Runs `work` on a worker thread and returns its result; meanwhile the caller's event loop
// goes on, so windows keep painting and timers keep running. The caller keeps its own input
// from starting the work twice (a disabled OK button). `work` must not touch widgets.
template <class Result>
Result RunInBackground(std::function<Result()> work) {
    std::optional<Result> result;
    QThread* thread = QThread::create([&result, &work] { result.emplace(work()); });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    thread->wait();
    delete thread;
    return std::move(*result);
}

}  // namespace cofrix::platform

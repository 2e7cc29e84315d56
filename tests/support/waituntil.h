// Waiting for a state in a Qt test: the event loop runs until the state holds or a generous
// limit passes. The limit only ends a test that would otherwise hang; a test never relies on
// it for what it checks, so a loaded machine makes the test slower, not red.
#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace qm::test {

inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace qm::test

#include "session/backgroundcheck.h"

#include "session/wait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

using namespace quelmar;

namespace {

using Clock = std::chrono::steady_clock;

const db::DbError Damage = db::DbError::make(db::jeterror::CorruptDatabase, QStringLiteral("dañada"));

// Work that runs until it is told to stop (at most a minute, so that a check never told hangs no test).
db::DbError untilStopped(const std::atomic_bool& stop, std::atomic_bool& started)
{
    started = true;
    const auto limit = Clock::now() + std::chrono::minutes(1);
    while (!stop && Clock::now() < limit)
        QThread::msleep(1);
    return Damage;
}

TEST(BackgroundCheck, TellsItsOutcomeInTheProgramsThreadThroughTheWaitEvenWhenItEndsItsOwner)
{
    Wait wait;
    std::unique_ptr<BackgroundCheck> check;
    QList<int> told;
    Qt::HANDLE toldIn = nullptr;
    check = std::make_unique<BackgroundCheck>([](const std::atomic_bool&) { return Damage; },
                                              [&](const db::DbError& found) {
                                                  told.append(found.number);
                                                  toldIn = QThread::currentThreadId();
                                                  check.reset();
                                              });
    wait.until([&] { return !told.isEmpty(); });
    wait.letEventsRun();
    EXPECT_EQ(told, QList<int>{db::jeterror::CorruptDatabase});
    EXPECT_EQ(toldIn, QThread::currentThreadId());
    EXPECT_EQ(check, nullptr);
}

TEST(BackgroundCheck, StoppedOrEndedWhileItRunsItEndsAtOnceAndNeverTells)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "its owner ends" : "stopped");
        std::atomic_bool started{false};
        bool told = false;
        auto check = std::make_unique<BackgroundCheck>(
            [&started](const std::atomic_bool& stop) { return untilStopped(stop, started); },
            [&told](const db::DbError&) { told = true; });
        while (!started)
            QThread::msleep(1);
        EXPECT_FALSE(check->ended());
        const auto before = Clock::now();
        if (destroyed)
            check.reset();
        else
            check->stop();
        EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
        EXPECT_TRUE(!check || check->ended());
        Wait().letEventsRun();
        EXPECT_FALSE(told);
    }
}

TEST(BackgroundCheck, AnOutcomeStillOnItsWayWhenTheCheckStopsIsNeverTold)
{
    bool told = false;
    BackgroundCheck check([](const std::atomic_bool&) { return Damage; },
                          [&told](const db::DbError&) { told = true; });
    // The work is done and its outcome queued, not yet told.
    QThread::msleep(100);
    check.stop();
    Wait().letEventsRun();
    EXPECT_FALSE(told);
    EXPECT_TRUE(check.ended());
}

} // namespace

#pragma once

#include "db/dberror.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace quelmar {

// A check that runs in a thread of its own while the program goes on (the start-up's look for damage in the
// database). What it found is handed to the program's own thread through its event loop (a queued call),
// which wakes the program's one wait; nobody waits for the check to end, except stop().
class BackgroundCheck
{
public:
    // The check's work: it should end soon after `stop` is set.
    using Work = std::function<db::DbError(const std::atomic_bool& stop)>;
    // Told what the check found, in the program's own thread; not told when the check was stopped.
    using Outcome = std::function<void(const db::DbError& found)>;

    // Starts the check at once. The program's own thread must run an event loop for the outcome to come.
    BackgroundCheck(Work work, Outcome outcome);
    // Stops the check as stop() does.
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Tells the check to stop and waits for its thread to end; its outcome is then never told.
    void stop();
    // True once the outcome has been told (or the check was stopped).
    bool ended() const;

private:
    // What the thread and the queued call share; it outlives this object while a call is queued.
    struct Shared
    {
        std::atomic_bool stop{false};
        bool told = false; // read and written in the program's own thread only
        Outcome outcome;
    };

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace quelmar

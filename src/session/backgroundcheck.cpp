#include "session/backgroundcheck.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quelmar {

BackgroundCheck::BackgroundCheck(Work work, Outcome outcome) : m_shared(std::make_shared<Shared>())
{
    m_shared->outcome = std::move(outcome);
    m_thread = std::thread([shared = m_shared, work = std::move(work)] {
        const db::DbError found = work(shared->stop);
        if (shared->stop.load())
            return;
        // The outcome is told in the program's own thread, unless the check was stopped before the call came.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shared, found] {
                if (shared->stop.load())
                    return;
                shared->told = true;
                // The outcome may end the check's owner: it is run from a copy.
                const Outcome tell = shared->outcome;
                tell(found);
            },
            Qt::QueuedConnection);
    });
}

BackgroundCheck::~BackgroundCheck()
{
    stop();
}

void BackgroundCheck::stop()
{
    m_shared->stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundCheck::ended() const
{
    return m_shared->told || m_shared->stop.load();
}

} // namespace quelmar

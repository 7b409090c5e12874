#pragma once

#include "db/dberror.h"

#include <QString>

#include <atomic>

namespace quelmar::db::files {

// Looks through a database file for damage while programs may be working on it: on a read-only connection of
// its own, opened and closed here, for at most about timeLimitMs, and stopping soon after `stop` is set (it
// may be set from another thread). Gives 3049 with what was found (for the error log), or no error when
// nothing was found: a check that runs out of time, is stopped or cannot read the file for any other reason
// than damage finds nothing.
DbError quickCheck(const QString& databasePath, int timeLimitMs, const std::atomic_bool& stop);

} // namespace quelmar::db::files

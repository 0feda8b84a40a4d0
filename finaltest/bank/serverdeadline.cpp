#include "serverdeadline.h"

#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>
#include <sys/socket.h>

namespace {

// The socket of a PostgreSQL connection of Qt's driver, or -1. The driver's library, libpq, is
// in the process already when there is such a connection; it is asked there, so that the
// programs need not load it at every start.
int socketOf(const QSqlDatabase &db)
{
    if (!db.driver())
        return -1;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct, pg_conn, or by its typedef, PGconn.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return -1;
    const void *connection = *static_cast<void *const *>(handle.constData());
    static const auto socketOfConnection = []() -> int (*)(const void *) {
        void *library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<int (*)(const void *)>(dlsym(library, "PQsocket"))
                       : nullptr;
    }();
    return connection && socketOfConnection ? socketOfConnection(connection) : -1;
}

} // namespace

ServerDeadline::ServerDeadline(const QSqlDatabase &db, std::chrono::milliseconds limit)
{
    const int socket = socketOf(db);
    if (socket < 0)
        return;
    m_watch = std::thread([this, socket, limit] {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
            m_expired = true;
            // The socket stays open, owned by the driver: only its traffic ends.
            ::shutdown(socket, SHUT_RDWR);
        }
    });
}

ServerDeadline::~ServerDeadline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}

bool ServerDeadline::expired() const
{
    const std::lock_guard lock(m_mutex);
    return m_expired;
}

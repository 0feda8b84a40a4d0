#pragma once

#include <QSqlDatabase>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A time limit for what follows on a server connection, for as long as the object lives. A
// server that stops answering without closing the connection (a frozen host, a stopped server
// process) would keep the driver waiting for ever: the connection's socket takes no new data
// gladly, keepalives are answered by the host's kernel. When the time runs out, the socket is
// shut, the driver's wait ends with the connection lost, and the connection must be made again.
class ServerDeadline
{
public:
    ServerDeadline(const QSqlDatabase &db, std::chrono::milliseconds limit);
    ~ServerDeadline();
    ServerDeadline(const ServerDeadline &) = delete;
    ServerDeadline &operator=(const ServerDeadline &) = delete;

    // Whether the time ran out and the connection was shut.
    bool expired() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_watch;
};

/* The calls curses may make to look for typed keys, defined in front of the
 * C library's by each preloaded library that counts them, so that the test
 * library and the benchmark count the same set. The including file defines
 * count_poll(). */
#ifndef RAILSHOW_POLLING_CALLS_H
#define RAILSHOW_POLLING_CALLS_H

#include "next_symbol.h"

#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>

static void count_poll(void);

int poll(struct pollfd *fds, nfds_t nfds, int timeout)
{
    static int (*next)(struct pollfd *, nfds_t, int);
    RESOLVE_NEXT(next, "poll");
    count_poll();
    return next(fds, nfds, timeout);
}

int ppoll(struct pollfd *fds, nfds_t nfds, const struct timespec *timeout, const sigset_t *mask)
{
    static int (*next)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *);
    RESOLVE_NEXT(next, "ppoll");
    count_poll();
    return next(fds, nfds, timeout, mask);
}

int select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout)
{
    static int (*next)(int, fd_set *, fd_set *, fd_set *, struct timeval *);
    RESOLVE_NEXT(next, "select");
    count_poll();
    return next(nfds, readfds, writefds, exceptfds, timeout);
}

#endif

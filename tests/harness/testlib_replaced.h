/* The functions that the test library replaces, one line each:
 *     REPLACED(return type, name, (parameters))
 * testlib.c exports these and no other of its definitions, so a replacement
 * missing here replaces nothing; tests/builds/static_run reads the names to
 * wrap each in the static program, and linked_stand_ins.c finds each one's
 * next definition there. A file that includes this defines REPLACED first. */
REPLACED(time_t, time, (time_t *t))
REPLACED(unsigned short *, seed48, (unsigned short words[3]))
REPLACED(double, drand48, (void))
REPLACED(int, usleep, (useconds_t us))
REPLACED(ssize_t, write, (int fd, const void *buf, size_t count))
REPLACED(int, poll, (struct pollfd *fds, nfds_t nfds, int timeout))
REPLACED(int, ppoll, (struct pollfd *fds, nfds_t nfds, const struct timespec *timeout, const sigset_t *mask))
REPLACED(int, select, (int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout))
REPLACED(int, setupterm, (const char *type, int fd, int *found))
REPLACED(struct screen *, newterm, (const char *type, FILE *out, FILE *in))
REPLACED(int, endwin, (void))
REPLACED(int, timer_create, (clockid_t clock, struct sigevent *event, timer_t *timer))
REPLACED(void *, malloc, (size_t size))
REPLACED(void, free, (void *p))

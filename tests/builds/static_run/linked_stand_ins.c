/* The test library's stand-ins linked into a static program, which cannot
 * take a preloaded library. The program is linked with --wrap=NAME for each
 * function they replace, so that every call to NAME reaches the stand-in,
 * which is compiled as __wrap_NAME; what a preloaded library finds as the
 * next definition is then __real_NAME, and the library's lookups of the next
 * definition are answered here instead. */
#define _GNU_SOURCE
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

void *__real_malloc(size_t size);
void __real_free(void *p);
int __real_usleep(useconds_t us);
ssize_t __real_write(int fd, const void *buf, size_t count);
int __real_poll(struct pollfd *fds, nfds_t nfds, int timeout);
int __real_ppoll(struct pollfd *fds, nfds_t nfds, const struct timespec *timeout, const sigset_t *mask);
int __real_select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout);
int __real_setupterm(const char *type, int fd, int *found);
struct screen *__real_newterm(const char *type, FILE *out, FILE *in);
int __real_endwin(void);

typedef void (*Function)(void);

static const struct {
    const char *name;
    Function next;
} NEXT[] = {
    {"malloc", (Function)__real_malloc}, {"free", (Function)__real_free},     {"usleep", (Function)__real_usleep},
    {"write", (Function)__real_write},   {"poll", (Function)__real_poll},     {"ppoll", (Function)__real_ppoll},
    {"select", (Function)__real_select}, {"setupterm", (Function)__real_setupterm},
    {"newterm", (Function)__real_newterm}, {"endwin", (Function)__real_endwin},
};

/* The test library's dlsym, renamed to this when it is compiled for linking. */
void *railshow_linked_next(void *restrict handle, const char *restrict name)
{
    (void)handle; /* always the next definition */
    for (size_t i = 0; i < sizeof NEXT / sizeof NEXT[0]; ++i) {
        if (strcmp(NEXT[i].name, name) == 0) {
            void *found;
            memcpy(&found, &NEXT[i].next, sizeof found);
            return found;
        }
    }
    return NULL;
}

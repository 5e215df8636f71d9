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

#define REPLACED(type, name, parameters) type __real_##name parameters;
#include "testlib_replaced.h"
#undef REPLACED

typedef void (*Function)(void);

static const struct {
    const char *name;
    Function next;
} NEXT[] = {
#define REPLACED(type, name, parameters) {#name, (Function)__real_##name},
#include "testlib_replaced.h"
#undef REPLACED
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

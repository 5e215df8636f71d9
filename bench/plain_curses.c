/* Preloaded by the benchmark to see what curses with its defaults would send
 * for the very same frames: the set-up's typeahead(-1) and its trip through
 * endwin and back are passed over, every later endwin is the real one. */
#define _GNU_SOURCE
#include <curses.h>
#include <dlfcn.h>
#include <string.h>

int typeahead(int fd)
{
    (void)fd;
    return OK;
}

int endwin(void)
{
    static int calls;
    static int (*next)(void);
    if (calls++ == 0)
        return OK;
    if (!next) {
        /* ISO C has no cast from an object pointer to a function pointer. */
        void *sym = dlsym(RTLD_NEXT, "endwin");
        memcpy(&next, &sym, sizeof next);
    }
    return next();
}
